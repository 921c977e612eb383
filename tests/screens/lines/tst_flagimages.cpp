#include "ui/screens/lines/FlagImages.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstFlagImages : public QObject {
    Q_OBJECT
private slots:
    // Only a bundled flag's exact name finds it; a name that would lead elsewhere in the resources (or
    // outside them) gets the placeholder.
    void lookup_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bundled");
        QTest::newRow("bundled") << u"德国"_s << true;
        QTest::newRow("parent folder") << u"../icon"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("slash") << u"德国/../德国"_s << false;
        QTest::newRow("absolute") << u"/etc/passwd"_s << false;
        QTest::newRow("resource path") << u":/assets/flags/德国"_s << false;
        QTest::newRow("trailing blank") << u"德国 "_s << false;
        QTest::newRow("unknown") << u"香港"_s << false;
    }
    void lookup() {
        QFETCH(QString, name);
        QFETCH(bool, bundled);
        QCOMPARE(FlagImages::isBundled(name), bundled);
        const QImage flag = FlagImages::flag(name, QSize(20, 13), 1).toImage();
        const QImage placeholder = FlagImages::placeholder(QSize(20, 13), 1).toImage();
        QCOMPARE(flag == placeholder, !bundled);
    }

    void parentFolderResolvesToARealFile() {
        // Why an exact match is needed: the joined path would have found the client's icon.
        QVERIFY(QFile::exists(u":/assets/flags/../icon.png"_s));
    }
};

QTEST_MAIN(TstFlagImages)
#include "tst_flagimages.moc"
