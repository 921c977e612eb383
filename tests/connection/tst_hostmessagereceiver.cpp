#include "connection/HostMessageReceiver.h"
#include "connection/V2rayUtil.h"
#include "platform/fake/FakeHostChannel.h"

#include "LogCapture.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The client receives its own host messages: known ones run their handler, the rest are logged and dropped
// by the channel behind, as before.
class TstHostMessageReceiver : public QObject {
    Q_OBJECT
private slots:
    void messagesReachTheirHandler_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("handled");
        QTest::addColumn<bool>("passedOn");
        QTest::newRow("toLogcat") << V2rayUtil::kToLogcatMessage << u"log"_s << false;
        // Received and logged, with nothing more to do.
        QTest::newRow("closeVpn") << V2rayUtil::kCloseVpnMessage << QString() << false;
        QTest::newRow("unknown") << u"openSettings,null"_s << QString() << true;
    }
    void messagesReachTheirHandler() {
        QFETCH(QString, message);
        QFETCH(QString, handled);
        QFETCH(bool, passedOn);
        FakeHostChannel behind;
        HostMessageReceiver receiver(behind);
        QStringList ran;
        receiver.setHandler(V2rayUtil::kToLogcatMessage, [&] { ran << u"log"_s; });
        receiver.setHandler(V2rayUtil::kCloseVpnMessage, {});
        LogCapture log;
        QObject sender;
        bool done = false;
        V2rayUtil::install(&receiver);
        if (message == V2rayUtil::kToLogcatMessage)
            V2rayUtil::toLogcat(&sender, [&] { done = true; });
        else if (message == V2rayUtil::kCloseVpnMessage)
            V2rayUtil::closeVpn(&sender, [&] { done = true; });
        else
            receiver.send(message, &sender, [&] { done = true; });
        V2rayUtil::install(nullptr);
        // Handled later, like a message to another program.
        QVERIFY(ran.isEmpty());
        QTRY_VERIFY(done);
        QCOMPARE(ran, handled.isEmpty() ? QStringList() : QStringList{handled});
        QCOMPARE(behind.sent, passedOn ? QStringList{message} : QStringList());
        if (!passedOn)
            QVERIFY(log.anyContains(u"received: "_s + message));
    }

    // The handler runs whatever became of the sender; the sender's own callback does not.
    void senderGoneBeforeDelivery() {
        FakeHostChannel behind;
        HostMessageReceiver receiver(behind);
        int handled = 0;
        bool done = false;
        receiver.setHandler(V2rayUtil::kToLogcatMessage, [&] { ++handled; });
        {
            QObject sender;
            receiver.send(V2rayUtil::kToLogcatMessage, &sender, [&] { done = true; });
        }
        QTRY_COMPARE(handled, 1);
        QTest::qWait(20);
        QVERIFY(!done);
    }
};

QTEST_GUILESS_MAIN(TstHostMessageReceiver)
#include "tst_hostmessagereceiver.moc"
