#include "SingleInstance.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

class TstSingleInstance : public QObject {
    Q_OBJECT
private:
    static std::optional<SingleInstance::Role> startAndWait(SingleInstance &instance) {
        std::optional<SingleInstance::Role> role;
        instance.start([&role](SingleInstance::Role r) { role = r; });
        (void)QTest::qWaitFor([&role] { return role.has_value(); }, 5000);
        return role;
    }

private slots:
    void secondLaunchAsksTheFirstToComeForward() {
        const QString key = u"norvel-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(key);
        QCOMPARE(startAndWait(first), SingleInstance::Role::Primary);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);

        SingleInstance second(key);
        QCOMPARE(startAndWait(second), SingleInstance::Role::Secondary);
        QTRY_COMPARE(activations.count(), 1);
    }

    void staleSocketDoesNotBlockTheFirstInstance() {
#ifdef Q_OS_UNIX
        const QString key = u"norvel-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
        {
            // A socket file whose listener is gone, as after a crash.
            QLocalServer crashed;
            crashed.setSocketOptions(QLocalServer::WorldAccessOption);
            QVERIFY(crashed.listen(key));
            const QString path = crashed.fullServerName();
            crashed.close();
            QFile marker(path);
            QVERIFY(marker.open(QIODevice::WriteOnly)); // leave a plain file where the socket was
        }
        SingleInstance instance(key);
        QCOMPARE(startAndWait(instance), SingleInstance::Role::Primary);
        SingleInstance later(key);
        QCOMPARE(startAndWait(later), SingleInstance::Role::Secondary);
#else
        QSKIP("socket files exist on Unix only");
#endif
    }

    void keyIsStablePerUser() {
        QCOMPARE(SingleInstance::defaultKey(), SingleInstance::defaultKey());
        QVERIFY(SingleInstance::defaultKey().startsWith(u"norvel-client-"_s));
    }
};

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
