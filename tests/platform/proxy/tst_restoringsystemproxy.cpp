#include "platform/fake/FakeProxyBackend.h"
#include "platform/fake/FakeWinInetConnections.h"
#include "platform/proxy/ClientProxyPort.h"
#include "platform/proxy/RestoringSystemProxy.h"
#include "platform/proxy/SavedProxySetting.h"
#include "platform/proxy/WinInetSettingJson.h"
#include "platform/proxy/WinInetSystemProxy.h"

#include "core/common/DebugLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {
const QString kHost = QStringLiteral("127.0.0.1");
constexpr quint16 kPort = 10808;

// The restoring proxy over fake backends that the test keeps hold of.
class FakeRestoringProxy : public RestoringSystemProxy {
public:
    using RestoringSystemProxy::RestoringSystemProxy;
    Backends list;

protected:
    Backends backends(QString &error) override {
        if (list.empty())
            error = QStringLiteral("nothing installed");
        return list;
    }
};

QJsonObject userSetting() {
    return FakeProxyBackend::setting(true, QStringLiteral("office.example"), 3128);
}
QJsonObject ourSetting() {
    return FakeProxyBackend::setting(true, kHost, kPort);
}
} // namespace

// Saving the user's own proxy setting before the client's replaces it, and giving it back on every clear.
class TstRestoringSystemProxy : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QStringList m_log;

    QString savedPath() const { return m_dir.filePath(QStringLiteral("data/saved-system-proxy.json")); }

    std::optional<QJsonObject> savedFile() const {
        QFile file(savedPath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void writeSavedFile(const QByteArray &bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(savedPath()).absolutePath()));
        QFile file(savedPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A client that pointed `backends` at itself and ended without a clear, leaving the saved file.
    void crashWhileConnected(const RestoringSystemProxy::Backends &backends) {
        FakeRestoringProxy crashed(savedPath());
        crashed.list = backends;
        QVERIFY(run(crashed, true).ok);
    }

    static PlatformResult run(SystemProxy &proxy, bool set) {
        QObject context;
        std::optional<PlatformResult> result;
        auto done = [&](const PlatformResult &r) { result = r; };
        if (set)
            proxy.set(kHost, kPort, &context, done);
        else
            proxy.clear(&context, done);
        [&] { QTRY_VERIFY(result.has_value()); }();
        return result.value_or(PlatformResult::failure(QStringLiteral("no answer")));
    }

    static QList<SystemProxyState> states(SystemProxy &proxy) {
        QObject context;
        std::optional<QList<SystemProxyState>> states;
        proxy.states(&context, [&](const QList<SystemProxyState> &s) { states = s; });
        [&] { QTRY_VERIFY(states.has_value()); }();
        return states.value_or(QList<SystemProxyState>());
    }

    static PlatformResult reapply(SystemProxy &proxy) {
        QObject context;
        std::optional<PlatformResult> result;
        proxy.reapply(kHost, kPort, &context, [&](const PlatformResult &r) { result = r; });
        [&] { QTRY_VERIFY(result.has_value()); }();
        return result.value_or(PlatformResult::failure(QStringLiteral("no answer")));
    }

    static SystemProxyState current(SystemProxy &proxy) {
        QObject context;
        std::optional<SystemProxyState> state;
        proxy.current(&context, [&](const SystemProxyState &s) { state = s; });
        [&] { QTRY_VERIFY(state.has_value()); }();
        return state.value_or(SystemProxyState{});
    }

private slots:
    void init() {
        QFile::remove(savedPath());
        QFile::remove(ClientProxyPort::besideSavedSetting(savedPath()));
        m_log.clear();
        DebugLog::setObserver([this](const QString &line) { m_log << line; });
    }
    void cleanup() { DebugLog::setObserver({}); }

    // Connect, then disconnect: the user's setting is in the file before the proxy changes, and comes back.
    void userSettingComesBack() {
        FakeRestoringProxy proxy(savedPath());
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = userSetting();
        proxy.list = {backend};
        std::optional<QJsonObject> savedWhenSet;
        backend->beforeWrite = [&](const QString &call) {
            if (call.startsWith(QStringLiteral("set")))
                savedWhenSet = savedFile();
        };

        QVERIFY(run(proxy, true).ok);
        QCOMPARE(backend->held, ourSetting());
        QVERIFY(savedWhenSet.has_value());
        QCOMPARE(savedWhenSet->value(QStringLiteral("fake")).toObject(), userSetting());
#ifndef Q_OS_WIN // Windows keeps it in the user's own profile, whose access list QFile does not report
        QCOMPARE(QFile(savedPath()).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::Permissions());
#endif

        QVERIFY(run(proxy, false).ok);
        QCOMPARE(backend->held, userSetting());
        QCOMPARE(backend->calls, (QStringList{QStringLiteral("read"), QStringLiteral("set 127.0.0.1:10808"),
                                              QStringLiteral("read"), QStringLiteral("restore")}));
        QVERIFY(!QFile::exists(savedPath()));
        QCOMPARE(m_log,
                 (QStringList{QStringLiteral(
                     "system proxy [fake]: ✅ the user's own setting is back (on, office.example:3128)")}));
    }

    // A crash left the saved file; since then the user (or another program) set a proxy of their own. A
    // later clear, by a client that never connected, leaves that setting and drops the old copy.
    void newerSettingIsNeverOverwritten_data() {
        QTest::addColumn<QJsonObject>("newer");
        QTest::newRow("the user's own proxy")
            << FakeProxyBackend::setting(true, QStringLiteral("home.example"), 8080);
        QTest::newRow("switched off with another address")
            << FakeProxyBackend::setting(false, QStringLiteral("home.example"), 8080);
        QTest::newRow("ours on another port") << FakeProxyBackend::setting(true, kHost, 10809);
        QJsonObject automatic = ourSetting();
        automatic.insert(QStringLiteral("automatic"), true);
        QTest::newRow("automatic over our address") << automatic;
    }
    void newerSettingIsNeverOverwritten() {
        QFETCH(QJsonObject, newer);
        auto gnome = std::make_shared<FakeProxyBackend>(QStringLiteral("gnome"));
        auto kde = std::make_shared<FakeProxyBackend>(QStringLiteral("kde"));
        gnome->held = userSetting();
        kde->held = userSetting();
        crashWhileConnected({gnome, kde});
        gnome->held = newer;
        FakeRestoringProxy next(savedPath());
        next.list = {gnome, kde};
        m_log.clear();
        QVERIFY(run(next, false).ok);
        QCOMPARE(gnome->held, newer);
        QVERIFY(!gnome->calls.contains(QStringLiteral("restore")));
        QVERIFY(!gnome->calls.contains(QStringLiteral("switchOff")));
        // The section still ours comes back as always.
        QCOMPARE(kde->held, userSetting());
        QVERIFY(!QFile::exists(savedPath()));
        QCOMPARE(m_log.filter(QStringLiteral("[gnome]")).size(), 1);
        QVERIFY2(
            m_log.filter(QStringLiteral("[gnome]")).first().contains(QStringLiteral("saved copy dropped")),
            qPrintable(m_log.join(u'\n')));
    }

    // Whose setting it is cannot be told: nothing is written, the copy stays for the next clear, and the
    // clear says it failed.
    void unreadableSettingKeepsItsCopy() {
        FakeRestoringProxy proxy(savedPath());
        auto gnome = std::make_shared<FakeProxyBackend>(QStringLiteral("gnome"));
        auto kde = std::make_shared<FakeProxyBackend>(QStringLiteral("kde"));
        gnome->held = userSetting();
        kde->held = userSetting();
        proxy.list = {gnome, kde};
        QVERIFY(run(proxy, true).ok);
        gnome->readFails = true;
        const PlatformResult result = run(proxy, false);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("gnome read refused")), qPrintable(result.error));
        QCOMPARE(gnome->held, ourSetting());
        QCOMPARE(kde->held, userSetting());
        QCOMPARE(savedFile()->keys(), QStringList{QStringLiteral("gnome")});
        gnome->readFails = false;
        QVERIFY(run(proxy, false).ok);
        QCOMPARE(gnome->held, userSetting());
        QVERIFY(!QFile::exists(savedPath()));
    }

    // A crash left the client's own setting in place: what is found now is not the user's, and the saved
    // one from before the crash stays whatever the next start does.
    void settingLeftByACrash_data() {
        QTest::addColumn<bool>("repairedAtLogon");
        QTest::addColumn<bool>("connectAgain");
        QTest::newRow("next start clears the stale proxy") << false << false;
        QTest::newRow("next start connects, then disconnects") << false << true;
        QTest::newRow("logon repair switched it off, then connect and disconnect") << true << true;
    }
    void settingLeftByACrash() {
        QFETCH(bool, repairedAtLogon);
        QFETCH(bool, connectAgain);
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = userSetting();
        crashWhileConnected({backend});
        if (repairedAtLogon)
            backend->held.insert(QStringLiteral("on"), false);
        FakeRestoringProxy next(savedPath());
        next.list = {backend};
        QCOMPARE(current(next).enabled, !repairedAtLogon);
        if (connectAgain) {
            QVERIFY(run(next, true).ok);
            QCOMPARE(savedFile()->value(QStringLiteral("fake")).toObject(), userSetting());
        }
        QVERIFY(run(next, false).ok);
        QCOMPARE(backend->held, userSetting());
        QVERIFY(!QFile::exists(savedPath()));
    }

    // No saved setting: a clear switches off only the client's own setting (or one it cannot read), never
    // a proxy the user set up; a set that finds only the client's own setting writes no file.
    void withoutSavedSetting_data() {
        QTest::addColumn<QJsonObject>("held");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("ours") << ourSetting() << false << true;
        QTest::newRow("the user's own") << userSetting() << false << false;
        QTest::newRow("ours, switched off")
            << FakeProxyBackend::setting(false, kHost, kPort) << false << false;
        QTest::newRow("off") << FakeProxyBackend::setting(false, {}, 0) << false << false;
        QTest::newRow("unreadable") << userSetting() << true << true;
    }
    void withoutSavedSetting() {
        QFETCH(QJsonObject, held);
        QFETCH(bool, readFails);
        QFETCH(bool, switchedOff);
        FakeRestoringProxy proxy(savedPath());
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = held;
        backend->readFails = readFails;
        proxy.list = {backend};
        QVERIFY(run(proxy, false).ok);
        QCOMPARE(backend->calls.contains(QStringLiteral("switchOff")), switchedOff);
        if (!switchedOff)
            QCOMPARE(backend->held, held);
        QVERIFY(!QFile::exists(savedPath()));
    }

    void setFindingOurSettingSavesNothing() {
        FakeRestoringProxy proxy(savedPath());
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = ourSetting();
        proxy.list = {backend};
        QVERIFY(run(proxy, true).ok);
        QVERIFY(!QFile::exists(savedPath()));
        QVERIFY(run(proxy, false).ok);
        QCOMPARE(backend->calls.last(), QStringLiteral("switchOff"));
        QCOMPARE(backend->held.value(QStringLiteral("on")).toBool(), false);
        QCOMPARE(m_log.filter(QStringLiteral("⚠️")), QStringList());
    }

    // Nothing is changed when the setting cannot be read or saved first.
    void setChangesNothingUnsaved_data() {
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<bool>("fileBlocked");
        QTest::addColumn<QString>("error");
        QTest::newRow("read fails") << true << false << QStringLiteral("read refused by fake");
        QTest::newRow("file cannot be written") << false << true << QStringLiteral("cannot");
    }
    void setChangesNothingUnsaved() {
        QFETCH(bool, readFails);
        QFETCH(bool, fileBlocked);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // A file where the data folder would be.
        const QString blocked = dir.filePath(QStringLiteral("file"));
        QFile(blocked).open(QIODevice::WriteOnly);
        FakeRestoringProxy proxy(fileBlocked ? blocked + QStringLiteral("/saved.json") : savedPath());
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = userSetting();
        backend->readFails = readFails;
        proxy.list = {backend};
        const PlatformResult result = run(proxy, true);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QVERIFY2(result.error.contains(QStringLiteral("left as it is")), qPrintable(result.error));
        QCOMPARE(backend->held, userSetting());
        QVERIFY(!backend->calls.contains(QStringLiteral("set 127.0.0.1:10808")));
    }

    // A saved file that is damaged is no saved setting: one log line, the proxy switched off, the file gone.
    void damagedSavedFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("fileStays");
        QTest::newRow("not JSON") << QByteArray("{\"fake\": {\"on\": tr") << QStringLiteral("switchOff")
                                  << false;
        QTest::newRow("an array") << QByteArray("[1, 2]") << QStringLiteral("switchOff") << false;
        QTest::newRow("empty") << QByteArray() << QStringLiteral("switchOff") << false;
        QTest::newRow("section of the wrong shape")
            << QByteArray("{\"fake\": {\"on\": \"yes\"}}") << QStringLiteral("switchOff") << false;
        QTest::newRow("section not an object")
            << QByteArray("{\"fake\": 7}") << QStringLiteral("switchOff") << false;
        // Another desktop's section waits for a session of that desktop.
        QTest::newRow("other backend's section only")
            << QByteArray("{\"kde\": {\"ProxyType\": \"1\"}}") << QStringLiteral("switchOff") << true;
        QTest::newRow("whole") << QByteArray("{\"fake\": {\"on\": true, \"host\": \"office.example\", "
                                             "\"port\": 3128}}")
                               << QStringLiteral("restore") << false;
    }
    void damagedSavedFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, call);
        QFETCH(bool, fileStays);
        writeSavedFile(content);
        FakeRestoringProxy proxy(savedPath());
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = ourSetting();
        proxy.list = {backend};
        QVERIFY(run(proxy, false).ok);
        QCOMPARE(backend->calls.last(), call);
        const bool damaged = call == QStringLiteral("switchOff") && content.contains("fake");
        const bool unreadable = !content.startsWith('{');
        // One line for the section, one more for a damaged file or section.
        QCOMPARE(m_log.size(), damaged || unreadable ? 2 : 1);
        QCOMPARE(QFile::exists(savedPath()), fileStays);
    }

    // A restore that fails keeps the file for the next clear, and the other backends are still cleared.
    void failedRestoreKeepsTheFile() {
        FakeRestoringProxy proxy(savedPath());
        auto gnome = std::make_shared<FakeProxyBackend>(QStringLiteral("gnome"));
        auto kde = std::make_shared<FakeProxyBackend>(QStringLiteral("kde"));
        gnome->held = userSetting();
        kde->held = FakeProxyBackend::setting(false, QStringLiteral("kde.example"), 8080);
        proxy.list = {gnome, kde};
        QVERIFY(run(proxy, true).ok);
        gnome->restoreFails = true;
        const PlatformResult result = run(proxy, false);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("gnome restore refused")), qPrintable(result.error));
        QCOMPARE(kde->held, FakeProxyBackend::setting(false, QStringLiteral("kde.example"), 8080));
        QVERIFY(QFile::exists(savedPath()));

        gnome->restoreFails = false;
        QVERIFY(run(proxy, false).ok);
        QCOMPARE(gnome->held, userSetting());
        QVERIFY(!QFile::exists(savedPath()));
    }

    // A link planted at the file's name is neither written through nor read.
    void plantedLinkIsRefused() {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shell shortcut on Windows, which no file read follows; Wine has no "
              "symbolic links of the kind planted on Linux");
#endif
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("victim"));
        {
            QFile victim(target);
            QVERIFY(victim.open(QIODevice::WriteOnly));
            victim.write("{\"fake\": {\"on\": true, \"host\": \"evil.example\", \"port\": 1}}");
        }
        QVERIFY(QDir().mkpath(QFileInfo(savedPath()).absolutePath()));
        QVERIFY(QFile::link(target, savedPath()));
        const SavedProxySetting saved(savedPath());
        QVERIFY(!saved.load().has_value());
        QCOMPARE(m_log.size(), 1);
        const PlatformResult written = saved.save(userSetting());
        QVERIFY(!written.ok);
        QVERIFY2(written.error.contains(QStringLiteral("refused")), qPrintable(written.error));
        QVERIFY(saved.remove().ok);
        QVERIFY(!QFileInfo(savedPath()).isSymLink());
        QVERIFY(QFile::exists(target));
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QVERIFY(victim.readAll().contains("evil.example"));
    }

    // The first backend whose proxy is on; unknown when none can be read.
    void currentSetting() {
        FakeRestoringProxy proxy(savedPath());
        auto gnome = std::make_shared<FakeProxyBackend>(QStringLiteral("gnome"));
        auto kde = std::make_shared<FakeProxyBackend>(QStringLiteral("kde"));
        gnome->held = FakeProxyBackend::setting(false, QStringLiteral("a.example"), 1);
        kde->held = ourSetting();
        proxy.list = {gnome, kde};
        SystemProxyState state = current(proxy);
        QVERIFY(state.known);
        QVERIFY(state.enabled);
        QCOMPARE(state.host, kHost);
        QCOMPARE(state.port, kPort);

        kde->held = FakeProxyBackend::setting(false, kHost, kPort);
        state = current(proxy);
        QVERIFY(state.known);
        QVERIFY(!state.enabled);
        QCOMPARE(state.host, QStringLiteral("a.example"));

        gnome->readFails = true;
        kde->readFails = true;
        QVERIFY(!current(proxy).known);
        proxy.list.clear();
        QVERIFY(!current(proxy).known);
    }

    // After another program took the setting over, pointing it back at the client keeps the user's saved
    // setting, not the other program's: the disconnect gives the user's back. Every backend is reported.
    void reapplyKeepsTheUsersSetting() {
        FakeRestoringProxy proxy(savedPath());
        auto gnome = std::make_shared<FakeProxyBackend>(QStringLiteral("gnome"));
        auto kde = std::make_shared<FakeProxyBackend>(QStringLiteral("kde"));
        gnome->held = userSetting();
        kde->held = userSetting();
        proxy.list = {gnome, kde};
        QVERIFY(run(proxy, true).ok);

        const QJsonObject foreign = FakeProxyBackend::setting(true, QStringLiteral("127.0.0.1"), 7890);
        gnome->held = foreign;
        const QList<SystemProxyState> found = states(proxy);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).port, quint16(7890));
        QCOMPARE(found.at(1).port, kPort);

        QVERIFY(reapply(proxy).ok);
        QCOMPARE(gnome->held, ourSetting());
        QCOMPARE(savedFile()->value(QStringLiteral("gnome")).toObject(), userSetting());

        QVERIFY(run(proxy, false).ok);
        QCOMPARE(gnome->held, userSetting());
        QCOMPARE(kde->held, userSetting());
    }

    // A write cut off part way (the process ended between two of its parts) leaves some parts of the
    // user's setting and some of the client's: still the client's to give back. A part that is neither is
    // the user's newer choice.
    void partWrittenSettingIsGivenBack_data() {
        QTest::addColumn<QJsonObject>("found");
        QTest::addColumn<bool>("givenBack");
        QTest::newRow("user's address, client's port")
            << FakeProxyBackend::setting(true, QStringLiteral("office.example"), kPort) << true;
        QTest::newRow("client's address, user's port, switched off")
            << FakeProxyBackend::setting(false, kHost, 3128) << true;
        QTest::newRow("user's address, another port")
            << FakeProxyBackend::setting(true, QStringLiteral("office.example"), 8080) << false;
    }
    void partWrittenSettingIsGivenBack() {
        QFETCH(QJsonObject, found);
        QFETCH(bool, givenBack);
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = userSetting();
        crashWhileConnected({backend});
        backend->held = found;
        FakeRestoringProxy next(savedPath());
        next.list = {backend};
        QVERIFY(run(next, false).ok);
        QCOMPARE(backend->held, givenBack ? userSetting() : found);
        QVERIFY(!QFile::exists(savedPath()));
    }

    // The process ends (clearNow) while a clear is giving the user's setting back: the clear under way
    // stops where it is and answers as clearNow() did, which finishes the work, taking the backend that
    // clear had begun to write for the client's; nothing is judged changed by the user.
    void clearNowFinishesAClearUnderWay() {
        FakeRestoringProxy proxy(savedPath());
        auto first = std::make_shared<FakeProxyBackend>(QStringLiteral("first"));
        auto second = std::make_shared<FakeProxyBackend>(QStringLiteral("second"));
        first->held = userSetting();
        second->held = userSetting();
        proxy.list = {first, second};
        QVERIFY(run(proxy, true).ok);
        QVERIFY(!proxy.writing());
        m_log.clear();

        std::optional<PlatformResult> clearNowResult;
        QObject context;
        second->answerLater = true;
        bool ending = false;
        first->beforeWrite = [&](const QString &call) {
            if (call == QStringLiteral("restore") && !std::exchange(ending, true))
                QTimer::singleShot(0, &context, [&] {
                    second->answerLater = false;
                    clearNowResult = proxy.clearNow();
                });
        };
        std::optional<PlatformResult> cleared;
        proxy.clear(&context, [&](const PlatformResult &r) { cleared = r; });
        QVERIFY(proxy.writing());
        QTRY_VERIFY(cleared.has_value());
        QVERIFY(clearNowResult.has_value() && clearNowResult->ok);
        QVERIFY2(cleared->ok, qPrintable(cleared->error));
        QVERIFY(!proxy.writing());
        QCOMPARE(first->held, userSetting());
        QCOMPARE(second->held, userSetting());
        QCOMPARE(second->calls.count(QStringLiteral("restore")), 1);
        QVERIFY(!QFile::exists(savedPath()));
        QCOMPARE(m_log.filter(QStringLiteral("⚠️")), QStringList());
    }

    // After a clearNow() the client may go on (the end did not come): a later connect and "重新设置"
    // write again.
    void reapplyAfterAClearNow() {
        FakeRestoringProxy proxy(savedPath());
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = userSetting();
        proxy.list = {backend};
        QVERIFY(run(proxy, true).ok);
        QVERIFY(proxy.clearNow().ok);
        QCOMPARE(backend->held, userSetting());
        QVERIFY(run(proxy, true).ok); // the user connects again
        QCOMPARE(backend->held, ourSetting());
        backend->held = FakeProxyBackend::setting(true, QStringLiteral("127.0.0.1"), 7890); // another program
        const PlatformResult reapplied = reapply(proxy);
        QVERIFY2(reapplied.ok, qPrintable(reapplied.error));
        QCOMPARE(backend->held, ourSetting());
        QVERIFY(run(proxy, false).ok);
        QCOMPARE(backend->held, userSetting());
    }

    // A caller that has gone gets no answer; a clear it asked for still puts the setting back, a set it
    // asked for changes nothing.
    void callerGone() {
        FakeRestoringProxy proxy(savedPath());
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = userSetting();
        backend->answerLater = true;
        proxy.list = {backend};
        QVERIFY(run(proxy, true).ok);
        bool answered = false;
        {
            QObject context;
            proxy.clear(&context, [&](const PlatformResult &) { answered = true; });
            proxy.set(kHost, kPort, &context, [&](const PlatformResult &) { answered = true; });
            proxy.current(&context, [&](const SystemProxyState &) { answered = true; });
        }
        QTRY_COMPARE(backend->held, userSetting());
        QTest::qWait(50);
        QVERIFY(!answered);
        QCOMPARE(backend->calls, (QStringList{QStringLiteral("read"), QStringLiteral("set 127.0.0.1:10808"),
                                              QStringLiteral("read"), QStringLiteral("restore")}));
        QVERIFY(!QFile::exists(savedPath()));
    }

    // A clear asked for while a set is still reading waits for it, so the set saves the user's setting
    // and the clear puts it back, rather than the two mixing.
    void oneOperationAtATime() {
        FakeRestoringProxy proxy(savedPath());
        auto backend = std::make_shared<FakeProxyBackend>();
        backend->held = userSetting();
        backend->answerLater = true;
        proxy.list = {backend};
        QObject context;
        QStringList answers;
        proxy.set(kHost, kPort, &context,
                  [&](const PlatformResult &r) { answers << (r.ok ? QStringLiteral("set") : r.error); });
        proxy.clear(&context,
                    [&](const PlatformResult &r) { answers << (r.ok ? QStringLiteral("clear") : r.error); });
        QTRY_COMPARE(answers.size(), 2);
        QCOMPARE(answers, (QStringList{QStringLiteral("set"), QStringLiteral("clear")}));
        QCOMPARE(backend->calls, (QStringList{QStringLiteral("read"), QStringLiteral("set 127.0.0.1:10808"),
                                              QStringLiteral("read"), QStringLiteral("restore")}));
        QCOMPARE(backend->held, userSetting());
    }

    // The synchronous clear at a session's end overtakes a set that is queued or between backends: the set
    // writes nothing more, every backend holds the user's setting again and the copy is not kept, and
    // only the next set() writes again.
    void clearNowStopsASet_data() {
        QTest::addColumn<bool>("betweenBackends");
        QTest::newRow("queued") << false;
        QTest::newRow("between backends") << true;
    }
    void clearNowStopsASet() {
        QFETCH(bool, betweenBackends);
        FakeRestoringProxy proxy(savedPath());
        auto first = std::make_shared<FakeProxyBackend>(QStringLiteral("first"));
        auto second = std::make_shared<FakeProxyBackend>(QStringLiteral("second"));
        for (const auto &backend : {first, second}) {
            backend->held = userSetting();
            backend->answerLater = true;
        }
        proxy.list = {first, second};
        std::optional<PlatformResult> cleared;
        auto clearNow = [&] {
            first->answerLater = second->answerLater = false;
            cleared = proxy.clearNow();
            first->answerLater = second->answerLater = true;
        };
        QObject context;
        first->beforeWrite = [&](const QString &call) {
            if (betweenBackends && !cleared && call.startsWith(QStringLiteral("set")))
                QTimer::singleShot(0, &context, clearNow);
        };
        std::optional<PlatformResult> setAnswer;
        proxy.set(kHost, kPort, &context, [&](const PlatformResult &r) { setAnswer = r; });
        if (!betweenBackends)
            clearNow();

        QTRY_VERIFY(setAnswer.has_value());
        QVERIFY(!setAnswer->ok);
        QVERIFY(cleared.has_value() && cleared->ok);
        QCOMPARE(first->held, userSetting());
        QCOMPARE(second->held, userSetting());
        QVERIFY(!second->calls.contains(QStringLiteral("set 127.0.0.1:10808")));
        QVERIFY(!QFile::exists(savedPath()));

        first->beforeWrite = {};
        QVERIFY(run(proxy, true).ok);
        QCOMPARE(second->held, ourSetting());
        QCOMPARE(savedFile()->value(QStringLiteral("second")).toObject(), userSetting());
    }

    // What WinINet's server option points HTTP at.
    void wininetServer_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("one for every scheme") << QStringLiteral("127.0.0.1:10808") << kHost << 10808;
        QTest::newRow("per scheme") << QStringLiteral("https=b.example:2;http=a.example:1")
                                    << QStringLiteral("a.example") << 1;
        QTest::newRow("named http wins over a plain one")
            << QStringLiteral("c.example:3;http=a.example:1") << QStringLiteral("a.example") << 1;
        QTest::newRow("no http proxy") << QStringLiteral("socks=s.example:1080") << QString() << 0;
        QTest::newRow("with a scheme")
            << QStringLiteral("http://proxy.example:3128") << QStringLiteral("proxy.example") << 3128;
        QTest::newRow("IPv6") << QStringLiteral("[::1]:8080") << QStringLiteral("::1") << 8080;
        QTest::newRow("empty") << QString() << QString() << 0;
        QTest::newRow("port out of range") << QStringLiteral("a.example:70000") << QString() << 0;
    }
    void wininetServer() {
        QFETCH(QString, server);
        QFETCH(QString, host);
        QFETCH(int, port);
        SystemProxyState state;
        WinInetSettingJson::parseServer(server, state);
        QCOMPARE(state.host, host);
        QCOMPARE(state.port, port);
    }

    // Every option of a connection survives the file exactly; a damaged one is refused.
    void wininetSettingJson() {
        const WinInetProxy::ConnectionSetting vpn{
            L"公司 VPN", WinInetProxy::kDirect | WinInetProxy::kAutoDetect | WinInetProxy::kAutoProxyUrl,
            L"office.example:3128", L"*.corp;<local>", L"http://wpad.corp/proxy.pac"};
        const QJsonObject json =
            QJsonDocument::fromJson(QJsonDocument(WinInetSettingJson::toJson(vpn)).toJson()).object();
        const auto back = WinInetSettingJson::fromJson(json);
        QVERIFY(back.has_value());
        QVERIFY(back->connection == vpn.connection);
        QCOMPARE(back->flags, vpn.flags);
        QVERIFY(back->server == vpn.server);
        QVERIFY(back->bypass == vpn.bypass);
        QVERIFY(back->autoConfigUrl == vpn.autoConfigUrl);
        const SystemProxyState state = WinInetSettingJson::stateOf(json);
        QVERIFY(state.known);
        QVERIFY(!state.enabled);
        QVERIFY(state.automatic);
        QCOMPARE(state.host, QStringLiteral("office.example"));

        QJsonObject damaged = json;
        damaged.insert(QStringLiteral("flags"), -1);
        QVERIFY(!WinInetSettingJson::fromJson(damaged).has_value());
        QVERIFY(!WinInetSettingJson::stateOf(damaged).known);
        QVERIFY(!WinInetSettingJson::fromJson({}).has_value());
    }

    // Once the client has moved off 10808 (another program holds it), 127.0.0.1 on the port it moved to is
    // its setting, in this process and the next, and 10808 is the other program's: a clear with nothing
    // saved switches off only the former.
    void movedPortIsTheOnlyOneOurs_data() {
        QTest::addColumn<int>("heldPort");
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("the port moved to") << 10809 << true;
        QTest::newRow("10808, now another program's") << 10808 << false;
        QTest::newRow("another alternative") << 10810 << false;
    }
    void movedPortIsTheOnlyOneOurs() {
        QFETCH(int, heldPort);
        QFETCH(bool, switchedOff);
        auto backend = std::make_shared<FakeProxyBackend>(QStringLiteral("gnome"));
        backend->held = userSetting();
        {
            FakeRestoringProxy connected(savedPath());
            connected.list = {backend};
            QCOMPARE(connected.clientPort(), kPort);
            QObject context;
            std::optional<PlatformResult> result;
            connected.set(kHost, 10809, &context, [&](const PlatformResult &r) { result = r; });
            QTRY_VERIFY(result.has_value());
            QVERIFY(result->ok);
            QCOMPARE(connected.clientPort(), quint16(10809));
            // Left by a crash, and the saved copy lost with it.
        }
        QVERIFY(QFile::remove(savedPath()));
        backend->held = FakeProxyBackend::setting(true, kHost, heldPort);
        FakeRestoringProxy next(savedPath());
        next.list = {backend};
        QCOMPARE(next.clientPort(), quint16(10809));
        QVERIFY(run(next, false).ok);
        QCOMPARE(backend->held.value(QStringLiteral("on")).toBool(), !switchedOff);
    }

    // The first move happens because another program holds 10808, and the user's proxy may well point at
    // it: with nothing saved from a crash, 127.0.0.1:10808 is that program's, saved and given back.
    void firstMoveKeepsTheOtherProgramsProxy() {
        auto backend = std::make_shared<FakeProxyBackend>(QStringLiteral("gnome"));
        const QJsonObject otherProgram = FakeProxyBackend::setting(true, kHost, kPort);
        backend->held = otherProgram;
        FakeRestoringProxy proxy(savedPath());
        proxy.list = {backend};
        QObject context;
        std::optional<PlatformResult> result;
        proxy.set(kHost, 10809, &context, [&](const PlatformResult &r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->ok);
        QCOMPARE(backend->held, FakeProxyBackend::setting(true, kHost, 10809));
        QVERIFY(run(proxy, false).ok);
        QCOMPARE(backend->held, otherProgram);
    }

    // A crash on the moved port, then a connect on 10808 (free again): the setting the crash left is not
    // saved as the user's, the port goes back to 10808, and the disconnect gives the user's own back.
    void connectBackOn10808AfterACrashOnTheMovedPort() {
        auto backend = std::make_shared<FakeProxyBackend>(QStringLiteral("gnome"));
        backend->held = userSetting();
        {
            FakeRestoringProxy crashed(savedPath());
            crashed.list = {backend};
            QObject context;
            std::optional<PlatformResult> result;
            crashed.set(kHost, 10809, &context, [&](const PlatformResult &r) { result = r; });
            QTRY_VERIFY(result.has_value() && result->ok);
        }
        FakeRestoringProxy next(savedPath());
        next.list = {backend};
        QVERIFY(run(next, true).ok);
        QCOMPARE(savedFile()->value(QStringLiteral("gnome")).toObject(), userSetting());
        QCOMPARE(next.clientPort(), kPort);
        QVERIFY(run(next, false).ok);
        QCOMPARE(backend->held, userSetting());
    }

    // Each connection bypasses the local network and keeps the user's own exceptions, each entry once, also
    // when it is set again over the setting a crash left or after another program took it over; the
    // disconnect gives every connection's own text back as it was.
    void wininetBypass() {
        auto connections = std::make_shared<FakeWinInetConnections>();
        auto lan = FakeWinInetConnections::proxy(L"", true, L"office.example:3128");
        lan.bypass = L"*.corp.example; 10.*;<local>";
        auto vpn = FakeWinInetConnections::proxy(L"VPN", false, L"");
        connections->held = {{L"", lan}, {L"VPN", vpn}};
        const auto before = connections->held;
        const std::wstring local =
            L"localhost;127.*;[::1];10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;"
            L"172.21.*;172.22.*;172.23.*;172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;"
            L"172.29.*;172.30.*;172.31.*;192.168.*;169.254.*;[fe8*];[fe9*];[fea*];[feb*];"
            L"<local>;*.local";
        const std::wstring lanWhileConnected =
            L"*.corp.example;10.*;<local>;localhost;127.*;[::1];172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;"
            L"172.21.*;172.22.*;172.23.*;172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;"
            L"172.31.*;192.168.*;169.254.*;[fe8*];[fe9*];[fea*];[feb*];*.local";
        auto expectConnected = [&] {
            QVERIFY(connections->held.at(L"").bypass == lanWhileConnected);
            QVERIFY(connections->held.at(L"VPN").bypass == local);
            QVERIFY(connections->held.at(L"").server == L"127.0.0.1:10808");
        };
        {
            WinInetSystemProxy crashed(connections, savedPath());
            QVERIFY(run(crashed, true).ok);
            expectConnected();
        }
        WinInetSystemProxy next(connections, savedPath());
        QVERIFY(run(next, true).ok);
        expectConnected();

        connections->held[L""].server = L"127.0.0.1:7890";
        connections->held[L""].bypass = L"other-program.example";
        QObject context;
        std::optional<PlatformResult> reapplied;
        next.reapply(kHost, kPort, &context, [&](const PlatformResult &r) { reapplied = r; });
        QTRY_VERIFY(reapplied.has_value());
        QVERIFY(reapplied->ok);
        expectConnected();

        QVERIFY(run(next, false).ok);
        for (const auto &[key, setting] : before) {
            QVERIFY(connections->held.at(key).bypass == setting.bypass);
            QVERIFY(connections->held.at(key).server == setting.server);
            QCOMPARE(connections->held.at(key).flags, setting.flags);
        }
    }

    // The LAN and each dial-up/VPN entry are sections of their own: a crash, then the user changes one
    // entry; the next clear gives the others back and leaves that one. With nothing saved, only the
    // entries that are the client's own are switched off.
    void wininetEntries_data() {
        QTest::addColumn<bool>("connectFirst");
        QTest::addColumn<QStringList>("changedAfter"); // entries the user sets to home.example:8080
        QTest::addColumn<QStringList>("expectedWrites");
        QTest::newRow("crash, user changes VPN A, clear")
            << true << QStringList{QStringLiteral("VPN A")}
            << QStringList{QStringLiteral("write LAN"), QStringLiteral("write VPN B")};
        QTest::newRow("crash, user changes the LAN, clear")
            << true << QStringList{QStringLiteral("LAN")}
            << QStringList{QStringLiteral("write VPN A"), QStringLiteral("write VPN B")};
        QTest::newRow("crash, clear: everything back")
            << true << QStringList{}
            << QStringList{QStringLiteral("write LAN"), QStringLiteral("write VPN A"),
                           QStringLiteral("write VPN B")};
        QTest::newRow("nothing saved: only ours off")
            << false << QStringList{} << QStringList{QStringLiteral("switchOff VPN B")};
    }
    void wininetEntries() {
        QFETCH(bool, connectFirst);
        QFETCH(QStringList, changedAfter);
        QFETCH(QStringList, expectedWrites);
        auto connections = std::make_shared<FakeWinInetConnections>();
        const auto lan = FakeWinInetConnections::proxy(L"", true, L"office.example:3128");
        const auto vpnA = FakeWinInetConnections::proxy(L"VPN A", true, L"vpn-proxy.example:3128");
        auto vpnB = FakeWinInetConnections::proxy(L"VPN B", false, L"");
        vpnB.flags |= WinInetProxy::kAutoDetect;
        connections->held = {{L"", lan}, {L"VPN A", vpnA}, {L"VPN B", vpnB}};
        if (connectFirst) {
            WinInetSystemProxy crashed(connections, savedPath());
            QVERIFY(run(crashed, true).ok);
            QCOMPARE(connections->calls.size(), 3);
        } else {
            // Left by something else: only VPN B points at the client.
            connections->held[L"VPN B"] = FakeWinInetConnections::proxy(L"VPN B", true, L"127.0.0.1:10808");
        }
        for (const QString &name : changedAfter) {
            const std::wstring key = name == QStringLiteral("LAN") ? std::wstring() : name.toStdWString();
            connections->held[key] = FakeWinInetConnections::proxy(key, true, L"home.example:8080");
        }
        const auto changed = connections->held;
        connections->calls.clear();

        WinInetSystemProxy next(connections, savedPath());
        QVERIFY(run(next, false).ok);
        QCOMPARE(connections->calls, expectedWrites);
        for (const auto &[key, setting] : connections->held) {
            const QString name = key.empty() ? QStringLiteral("LAN") : QString::fromStdWString(key);
            const auto &expected = changedAfter.contains(name) || !connectFirst ? changed.at(key)
                                                                                : (key == L""        ? lan
                                                                                   : key == L"VPN A" ? vpnA
                                                                                                     : vpnB);
            if (!connectFirst && key == L"VPN B") {
                QCOMPARE(setting.flags, WinInetProxy::kDirect);
                continue;
            }
            QVERIFY2(setting.flags == expected.flags && setting.server == expected.server,
                     qPrintable(name + QStringLiteral(": ") + QString::fromStdWString(setting.server)));
        }
        QVERIFY(!QFile::exists(savedPath()));
    }

    // A dial-up/VPN entry deleted since it was saved can never come back: its copy goes. When the entries
    // cannot be listed, the LAN is still cleared and an entry with a saved copy is reached by its name;
    // one that cannot be given back is a failure, and its copy waits.
    void wininetEntryList() {
        auto connections = std::make_shared<FakeWinInetConnections>();
        const auto vpnA = FakeWinInetConnections::proxy(L"VPN A", true, L"vpn-proxy.example:3128");
        connections->held = {{L"", FakeWinInetConnections::proxy(L"", true, L"office.example:3128")},
                             {L"VPN A", vpnA}};
        {
            WinInetSystemProxy crashed(connections, savedPath());
            QVERIFY(run(crashed, true).ok);
        }
        QCOMPARE(connections->held.at(L"VPN A").server, std::wstring(L"127.0.0.1:10808"));
        connections->listFails = true;
        connections->refused = {L"VPN A"};
        WinInetSystemProxy next(connections, savedPath());
        const PlatformResult refused = run(next, false);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains(QStringLiteral("refused by fake")), qPrintable(refused.error));
        QCOMPARE(connections->held.at(L"").server, std::wstring(L"office.example:3128"));
        QCOMPARE(savedFile()->keys(), QStringList{QStringLiteral("wininet:VPN A")});
        QCOMPARE(m_log.filter(QStringLiteral("dial-up/VPN entries cannot be listed")).size(), 1);

        connections->refused.clear();
        QVERIFY(run(next, false).ok);
        QCOMPARE(connections->held.at(L"VPN A").server, vpnA.server);
        QCOMPARE(connections->held.at(L"VPN A").flags, vpnA.flags);
        QVERIFY(!QFile::exists(savedPath()));

        {
            WinInetSystemProxy crashed(connections, savedPath());
            connections->listFails = false;
            QVERIFY(run(crashed, true).ok);
        }
        connections->held.erase(L"VPN A");
        QVERIFY(run(next, false).ok);
        QVERIFY(!QFile::exists(savedPath()));
        QCOMPARE(m_log.filter(QStringLiteral("[wininet:VPN A]: ⚠️ no longer exists")).size(), 1);
    }

    // After a crash the LAN was switched off by hand while a dial-up entry still points at the dead port:
    // what the client reads of the setting includes the entry.
    void wininetEntryLeftOnIsSeen() {
        auto connections = std::make_shared<FakeWinInetConnections>();
        connections->held = {
            {L"", FakeWinInetConnections::proxy(L"", false, L"127.0.0.1:10808")},
            {L"宽带连接", FakeWinInetConnections::proxy(L"宽带连接", true, L"127.0.0.1:10808")}};
        WinInetSystemProxy proxy(connections, savedPath());
        const SystemProxyState state = current(proxy);
        QVERIFY(state.known && state.enabled);
        QCOMPARE(state.port, kPort);
        const QList<SystemProxyState> found = states(proxy);
        QCOMPARE(found.size(), 2);
        QVERIFY(!found.at(0).enabled);
        QVERIFY(found.at(1).enabled);
    }
};

QTEST_GUILESS_MAIN(TstRestoringSystemProxy)
#include "tst_restoringsystemproxy.moc"
