/*
 * Exercises the removal of a user's data at two levels: table rows drive a RemoveUserDataRun
 * inside this process over an in-memory store and a fake proxy, and a later test starts the built
 * client as a child process against the session's keychain. Both plant keys and files first, let
 * the removal finish, then look at what is left. The application and organisation names are set
 * before either test, because the default folders that the child process clears must be the ones
 * this process fills and checks.
 */
#include "app/RemoveUserDataRun.h"
#include "core/store/KeychainStoreBackend.h"
#include "core/store/MemoryStoreBackend.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/core/CoreConfigFileLinux.h"
#include "platform/fake/FakeSystemProxy.h"
#include "platform/proxy/SavedProxySetting.h"
#include "platform/session/InstanceLock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Creates the parent folders first, since QFile::open makes a file but not its folder. A failed
// mkpath needs no check of its own: the open then fails and the result is false, as it is for a
// short write.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One keychain operation of the client's store, waited for.
StoreBackend::Result
keychain(const std::function<void(KeychainStoreBackend &, StoreBackend::Done)> &operation) {
    KeychainStoreBackend backend(SecureStore::kServiceName);
    // Stays empty until the callback runs, so a failed answer is still told apart from no answer.
    std::optional<StoreBackend::Result> result;
    operation(backend, [&result](const StoreBackend::Result &r) { result = r; });
    // Runs the event loop while waiting, so an answer that arrives through it can be delivered.
    // After 10 seconds the caller gets Unreachable, which fails its status check instead of
    // hanging the test.
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000))
        return {StoreBackend::Status::Unreachable, {}, u"no answer"_s};
    return *result;
}
} // namespace

// `norvel --remove-user-data`, which the uninstaller runs when the user ticks "删除用户数据": the user's
// keychain entries and the client's files go, the user's own proxy setting first comes back, and while
// anything stands in the way nothing that is needed is lost.
class TstRemoveUserData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The client's names: its data folders are named after them.
        QCoreApplication::setApplicationName(u"Norvel加速器"_s);
        QCoreApplication::setOrganizationName(u"Norvel"_s);
    }

    void removesOnlyWhatItSafelyCan_data() {
        QTest::addColumn<bool>("proxyComesBack");
        QTest::addColumn<bool>("keychainReachable");
        QTest::addColumn<bool>("anotherClientRuns");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("keysGone");
        QTest::addColumn<bool>("filesGone");
        QTest::newRow("all gone") << true << true << false << 0 << true << true;
        // The saved copy is the only record of the user's own setting while the client's is in place.
        QTest::newRow("proxy setting not back") << false << true << false << 1 << false << false;
        // Keys and files have separate columns because of this row: the files go although the keys
        // cannot, and the exit code still reports 1.
        QTest::newRow("keychain unreachable") << true << false << false << 1 << false << true;
        QTest::newRow("another client runs") << true << true << true << 1 << false << false;
    }
    void removesOnlyWhatItSafelyCan() {
        QFETCH(bool, proxyComesBack);
        QFETCH(bool, keychainReachable);
        QFETCH(bool, anotherClientRuns);
        QFETCH(int, exitCode);
        QFETCH(bool, keysGone);
        QFETCH(bool, filesGone);

        QTemporaryDir home;
        // Parent of the data folder and holding nothing else, so it is empty once that folder is
        // gone.
        const QString organisation = home.filePath(u"data/Norvel"_s);
        const QString data = organisation + u"/Norvel加速器"_s;
        const QString cache = home.filePath(u"cache/Norvel/Norvel加速器"_s);
        // Sits beside the organisation's folder, so a removal that climbed one level too far would
        // take it along.
        const QString others = home.filePath(u"data/Another program/settings"_s);
        QVERIFY(writeFile(data + u"/saved-system-proxy.json"_s, "{\"gnome\":{}}"));
        QVERIFY(writeFile(cache + u"/images/data8/picture"_s, "cached"));
        QVERIFY(writeFile(others, "theirs"));
        CoreConfigFileLinux coreConfig(home.filePath(u"run"_s));
        QVERIFY(coreConfig.write("{\"outbounds\":[]}").ok);

        MemoryStoreBackend store;
        for (const QString &key : StoreKeys::kAll) {
            bool written = false;
            store.write(key, u"value"_s, [&written](const StoreBackend::Result &) { written = true; });
            QTRY_VERIFY(written);
        }
        // Switched after the loop: the keys must already be stored for the unreachable row to show
        // that they stay.
        store.setUnreachable(!keychainReachable);
        FakeSystemProxy proxy;
        if (!proxyComesBack)
            proxy.clearResult = PlatformResult::failure(u"refused"_s);
        // The process id keeps test runs at the same time from sharing one lock.
        const QString key = u"norvel-test-remove-"_s + QString::number(QCoreApplication::applicationPid());
        const auto lock = InstanceLock::create(key);
        // A second lock object on the same key plays the other client; the removal gets the first
        // one.
        const auto running = InstanceLock::create(key);
        QString error;
        if (anotherClientRuns)
            QCOMPARE(running->tryLock(error), InstanceLock::State::Acquired);

        RemoveUserDataRun removal(*lock, proxy, store, coreConfig, {data, cache});
        std::optional<int> exit;
        removal.start([&exit](int code) { exit = code; });
        QTRY_VERIFY(exit.has_value());
        QCOMPARE(*exit, exitCode);

        // A refused clear still counts as one call, while a running client means the proxy is not
        // touched at all.
        QCOMPARE(proxy.calls, anotherClientRuns ? QStringList() : QStringList{u"clear"_s});
        QCOMPARE(store.values().isEmpty(), keysGone);
        QCOMPARE(!QFileInfo::exists(data), filesGone);
        QCOMPARE(!QFileInfo::exists(cache), filesGone);
        QCOMPARE(!QFileInfo::exists(coreConfig.path()), filesGone);
        // The organisation's folder goes with the client's last folder in it; nobody else's is touched.
        QCOMPARE(!QFileInfo::exists(organisation), filesGone);
        QVERIFY(QFileInfo::exists(others));
    }

    // The real executable on the test session's keychain, as the uninstaller runs it.
    void theClientRemovesThisUsersData() {
        // The test writes and deletes under the client's real service name, so outside a private
        // session it would hit the user's own entries.
        if (qEnvironmentVariableIsEmpty("NORVEL_TEST_SESSION"))
            QSKIP("run inside scripts/with-test-session, which gives the keychain a session of its own");
        const QString client = qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel"_s;
        QVERIFY2(QFileInfo(client).isExecutable(), qPrintable(client));
        for (const QString &key : StoreKeys::kAll) {
            const StoreBackend::Result written =
                keychain([&key](KeychainStoreBackend &k, StoreBackend::Done done) {
                    k.write(key, u"value of "_s + key, std::move(done));
                });
            QVERIFY2(written.status == StoreBackend::Status::Ok, qPrintable(written.error));
        }
        const QStringList folders = RemoveUserDataRun::defaultFolders();
        // Guards the two indexes used below.
        QCOMPARE(folders.size(), 2);
        QVERIFY(writeFile(folders[1] + u"/images/data8/picture"_s, "cached"));
        QVERIFY(writeFile(folders[0] + u"/notes"_s, "the client's"));

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(client, {RemoveUserDataRun::kOption});
        QVERIFY(run.waitForFinished(30000));
        const QByteArray output = run.readAll();
        // The exit code means something only after a normal exit, so both are checked; the merged
        // output becomes the failure message.
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
        for (const QString &key : StoreKeys::kAll) {
            const StoreBackend::Result read = keychain(
                [&key](KeychainStoreBackend &k, StoreBackend::Done done) { k.read(key, std::move(done)); });
            // NotFound is asked for by name, because an unreachable keychain would also fail to
            // return a value and prove nothing about removal.
            QCOMPARE(read.status, StoreBackend::Status::NotFound);
        }
        for (const QString &folder : folders)
            QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        QVERIFY(!QFileInfo::exists(SavedProxySetting::defaultPath()));
    }
};

QTEST_GUILESS_MAIN(TstRemoveUserData)
#include "tst_removeuserdata.moc"
