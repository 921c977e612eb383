#include "ui/kit/NetworkImage.h"

#include "LogCapture.h"
#include "TestHttpServer.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A screen whose picture reports into one of its own children, as screens do.
class PictureScreen : public QWidget {
public:
    PictureScreen() {
        status = new QLabel(this); // created first, so destroyed before the image
        image = new NetworkImage(this);
        connect(image, &NetworkImage::stateChanged, this, [this](NetworkImage::State state) {
            status->setText(state == NetworkImage::State::Failed ? u"failed"_s : u"other"_s);
        });
    }
    QLabel *status;
    NetworkImage *image;
};
} // namespace

class TstNetworkImage : public QObject {
    Q_OBJECT
private slots:
    // Leaving a screen while its picture loads: no call into the half destroyed screen (AddressSanitizer
    // reports a use after free there) and no failure in the log, since nothing failed.
    void leavingWhileLoadingIsQuiet() {
        TestHttpServer server([](const TestHttpServer::Request &) {
            return TestHttpServer::Reply{200, {}, {}, true};
        });
        LogCapture log;
        auto *screen = new PictureScreen;
        QSignalSpy states(screen->image, &NetworkImage::stateChanged);
        screen->image->setUrl(QUrl(server.baseUrl() + u"/picture.png"_s));
        QTRY_COMPARE(server.requests().size(), 1);
        QCOMPARE(screen->image->state(), NetworkImage::State::Loading);
        const int statesBefore = int(states.size());

        delete screen;
        QTest::qWait(50); // the aborted reply's queued work runs
        QCOMPARE(int(states.size()), statesBefore);
        QVERIFY2(!log.anyContains(u"图片加载失败"_s), qPrintable(log.lines.join(u'\n')));
    }

    void aPictureThatLoads() {
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        TestHttpServer server([png](const TestHttpServer::Request &) {
            TestHttpServer::Reply reply{200, png, {}, false};
            reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "image/png"));
            return reply;
        });
        NetworkImage image;
        image.setUrl(QUrl(server.baseUrl() + u"/fresh-%1.png"_s.arg(QDateTime::currentMSecsSinceEpoch())));
        QTRY_COMPARE(image.state(), NetworkImage::State::Loaded);
        QCOMPARE(image.pixmap().size(), QSize(4, 3));
    }
};

QTEST_MAIN(TstNetworkImage)
#include "tst_networkimage.moc"
