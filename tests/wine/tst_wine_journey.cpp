#include "ClientJourney.h"
#include "TestHttpServer.h"
#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "app/SingleInstance.h"
#include "connection/MyHomePageState.h"
#include "connection/V2rayUtil.h"
#include "core/api/Api.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/screens/home/MyHomePage.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/login/LoginPage.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <QtTest>

#include <windows.h>

#include <tlhelp32.h>

#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
const wchar_t *const kInternetSettings = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Every value under a registry key and its subkeys, as the registry holds it: type and bytes.
using RegistryValues = std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>>;
void readKey(HKEY parent, const std::wstring &path, RegistryValues &out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameLength = 16384, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::vector<BYTE> data(size);
        nameLength = 16384;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        data.resize(size);
        out[path + L"\\" + name] = {type, data};
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        readKey(parent, path + L"\\" + name, out);
    }
    RegCloseKey(key);
}
RegistryValues internetSettings() {
    RegistryValues values;
    readKey(HKEY_CURRENT_USER, kInternetSettings, values);
    return values;
}
QString settingText(const wchar_t *name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(buffer);
}
DWORD settingNumber(const wchar_t *name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kInternetSettings, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return DWORD(-1);
    return value;
}
bool setSetting(const wchar_t *name, const QString &text) {
    const std::wstring value = text.toStdWString();
    return RegSetKeyValueW(HKEY_CURRENT_USER, kInternetSettings, name, REG_SZ, value.c_str(),
                           DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}
bool setSetting(const wchar_t *name, DWORD value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kInternetSettings, name, REG_DWORD, &value, sizeof value) ==
           ERROR_SUCCESS;
}

// The cores running in Wine, by their image name.
int coresRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += _wcsicmp(entry.szExeFile, L"xray.exe") == 0;
    CloseHandle(snapshot);
    return count;
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(300);
}
} // namespace

// The whole client as a Windows program under Wine: its screens, the Windows core (xray.exe in a job
// object), Wine's WinINet setting and the single-instance pipe, against the demo service running on Linux
// (tests/wine/with-demo-service.sh starts it and names it in NORVEL_DEMO_URL). The account is the demo
// service's seeded one.
//
// What Wine cannot show: WinINet's settings-changed notice reaching other programs (no browser here reads
// it), a real console's close and the user's logoff (Wine's console and session differ), and a window
// brought to the front over another program's (Wine's X11 driver does not steal the focus): the second
// start is checked by its exit and by the first window coming back from the minimised state.
class TstWineJourney : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PlatformServices> m_platform;
    std::unique_ptr<AppWindow> m_window;
    std::unique_ptr<AppFeedback> m_feedback;
    std::unique_ptr<SingleInstance> m_instance;
    MyApp *m_app = nullptr;
    TestHttpServer m_local;  // on 127.0.0.1: the direct route of smart mode would reach it too
    TestHttpServer m_remote; // on an address outside the private ranges: smart mode sends it to the line
    int m_activations = 0;

    // A request through the client's core on 127.0.0.1:10808 reaches `server`.
    void requestThroughTheCore(TestHttpServer &server, const QString &host, const QByteArray &path) {
        const qsizetype before = server.requests().size();
        QNetworkAccessManager manager;
        manager.setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, MyHomePageState::kLocalProxyPort));
        QNetworkReply *answer = manager.get(QNetworkRequest(
            QUrl(u"http://%1:%2%3"_s.arg(host).arg(server.port()).arg(QString::fromLatin1(path)))));
        QSignalSpy finished(answer, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(answer->error(), QNetworkReply::NoError);
        answer->deleteLater();
        QCOMPARE(server.requests().size(), before + 1);
        QCOMPARE(server.requests().last().target, path);
    }

    // Connected: Wine's Internet Settings point at the client.
    void checkSettingIsOurs() {
        QCOMPARE(settingNumber(L"ProxyEnable"), DWORD(1));
        QVERIFY2(settingText(L"ProxyServer").contains(u"127.0.0.1:10808"_s),
                 qPrintable(settingText(L"ProxyServer")));
    }

private slots:
    void initTestCase() {
        const QString demo = qEnvironmentVariable("NORVEL_DEMO_URL");
        if (demo.isEmpty())
            QSKIP("needs the demo service: run through tests/wine/with-demo-service.sh");
        // The client finds its core as xray-core\xray.exe beside its executable.
        QVERIFY2(QFileInfo::exists(QCoreApplication::applicationDirPath() + u"/xray-core/xray.exe"_s),
                 "xray-core\\xray.exe is missing beside the test");
        QTRY_VERIFY2_WITH_TIMEOUT(!accepts(MyHomePageState::kLocalProxyPort),
                                  "127.0.0.1:10808 is already taken by another program", 10000);
        const QString remote = qEnvironmentVariable("NORVEL_REMOTE_ADDRESS");
        QVERIFY2(!remote.isEmpty() && m_remote.listenOn(QHostAddress(remote)),
                 "NORVEL_REMOTE_ADDRESS names no address of this machine outside the private ranges");
        Api::setBaseUrlForTests(demo);

        // The user's own setting before the client: a proxy of the office, switched off, with exceptions.
        QVERIFY(setSetting(L"ProxyEnable", DWORD(0)));
        QVERIFY(setSetting(L"ProxyServer", u"192.0.2.80:3128"_s));
        QVERIFY(setSetting(L"ProxyOverride", u"*.corp.example;<local>"_s));

        m_instance = std::make_unique<SingleInstance>(SingleInstance::defaultKey());
        connect(m_instance.get(), &SingleInstance::activationRequested, this, [this] {
            ++m_activations;
            if (m_window)
                m_window->bringToFront();
        });
        std::optional<SingleInstance::Role> role;
        m_instance->start([&role](SingleInstance::Role r) { role = r; });
        QTRY_VERIFY(role.has_value());
        QCOMPARE(*role, SingleInstance::Role::Primary);

        m_platform = PlatformServices::createDefault();
        V2rayUtil::install(m_platform->hostChannel.get());
        Navigator::registerRoute(Navigator::kHomeRoute, [this] { return new MyHomePage(*m_platform); });
        Navigator::registerRoute(u"/login"_s, [this] { return new LoginPage(*m_platform); });
        Navigator::registerRoute(u"/serverList"_s, [] { return new ServerListPage; });
    }

    void cleanupTestCase() {
        // What runs next in this prefix (the deploy folder's start) meets a first start, not this login.
        for (const QString &key : {StoreKeys::kUserToken, StoreKeys::kLoginName, StoreKeys::kUsername,
                                   StoreKeys::kPassword, StoreKeys::kDefLine, StoreKeys::kDefLineId,
                                   StoreKeys::kDefRegion})
            SecureStore::instance().remove(key);
        bool written = false;
        SecureStore::instance().whenWritten(this, [&written] { written = true; });
        QTRY_VERIFY(written);
        UserFeedback::install(nullptr);
        V2rayUtil::install(nullptr);
        m_feedback.reset();
        m_window.reset();
        QTest::qWait(50);
        m_platform.reset();
        m_instance.reset();
    }

    void signInConnectInBothModesSecondStartClose() {
        Motion::setTimeScale(0.1);
        m_window = std::make_unique<AppWindow>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_app = new MyApp(m_window.get(), 0);
        layout->addWidget(m_app);
        m_feedback = std::make_unique<AppFeedback>(m_app);
        UserFeedback::install(m_feedback.get());
        m_window->resize(480, 860);
        m_window->show();
        ClientJourney user(m_window.get(), m_app);

        user.reachLogin();
        if (QTest::currentTestFailed())
            return;
        user.logIn(u"demo@norvel.example"_s, u"demo1234"_s);
        if (QTest::currentTestFailed())
            return;
        const QString region = user.pickFirstLine();
        if (QTest::currentTestFailed())
            return;
        const RegistryValues before = internetSettings();

        // Smart mode: the private ranges go direct, everything else through the line.
        user.chooseMode(u"智能代理"_s);
        user.connect(region);
        if (QTest::currentTestFailed())
            return;
        checkSettingIsOurs();
        requestThroughTheCore(m_remote, qEnvironmentVariable("NORVEL_REMOTE_ADDRESS"), "/smart");
        requestThroughTheCore(m_local, u"127.0.0.1"_s, "/smart-direct");
        user.disconnect();
        if (QTest::currentTestFailed())
            return;
        // The setting that was there before the connect, byte for byte.
        QTRY_VERIFY_WITH_TIMEOUT(internetSettings() == before, 5000);

        // Global mode: everything through the line.
        user.chooseMode(u"全局代理"_s);
        user.connect(region);
        if (QTest::currentTestFailed())
            return;
        checkSettingIsOurs();
        requestThroughTheCore(m_local, u"127.0.0.1"_s, "/global");
        QCOMPARE(coresRunning(), 1);

        // A second start while this one runs: it asks this client to the front and ends.
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        QProcess second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel.exe"_s);
        // This client answers the second start on the event loop, which must keep running meanwhile.
        QTRY_VERIFY2_WITH_TIMEOUT(second.state() == QProcess::NotRunning, "the second start did not end",
                                  60000);
        const QByteArray said = second.readAll();
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0, said.constData());
        QTRY_COMPARE(m_activations, 1);
        QTRY_VERIFY(!m_window->isMinimized() && m_window->isVisible());
        QCOMPARE(coresRunning(), 1); // the second start touched neither the core nor the setting
        checkSettingIsOurs();

        user.disconnect();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(internetSettings() == before, 5000);

        user.closeWithConfirm();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(coresRunning(), 0, 5000);
        QVERIFY(internetSettings() == before);
    }
};

QTEST_MAIN(TstWineJourney)
#include "tst_wine_journey.moc"
