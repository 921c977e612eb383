#include "WindowsState.h"
#include "core/common/BuildSettings.h"
#include "core/store/KeychainStoreBackend.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/proxy/SavedProxySetting.h"
#include "platform/proxy/SystemProxy.h"
#include "platform/repair/win32/RepairScript.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace WindowsState;

namespace {
const wchar_t *const kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvel加速器";
const wchar_t *const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t *const kRunApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const QString kProduct = u"Norvel加速器"_s;
// The installer's own exit code for "the client is running; nothing changed".
constexpr int kExitClientRunning = 3;
constexpr int kSetupTimeoutMs = 180000;

QString knownFolder(const KNOWNFOLDERID &id) {
    wchar_t *path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        folder = QString::fromWCharArray(path);
    CoTaskMemFree(path);
    return folder;
}

QString native(const QString &path) {
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// Runs a setup program with its command line as Windows passes it (NSIS takes /D= unquoted, last) and
// waits for it; its exit code, or -1 when it did not end.
int runSetup(const QString &program, const QString &commandLine) {
    QProcess setup;
    setup.setProgram(program);
    setup.setNativeArguments(commandLine);
    setup.start();
    if (!setup.waitForFinished(kSetupTimeoutMs)) {
        setup.kill();
        return -1;
    }
    return setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
}

// What uninstall.exe does when it is started (from "Apps" or its shortcut): it copies itself out of the
// folder it removes and runs the copy there with _?=FOLDER, without waiting. Done here the same way, waiting
// for the copy, whose exit code is the uninstall's.
int runUninstaller(const QString &folder, const QString &options) {
    QTemporaryDir temp;
    const QString copy = temp.filePath(u"Un_A.exe"_s);
    if (!QFile::copy(folder + u"/uninstall.exe"_s, copy))
        return -1;
    return runSetup(copy, options + u" _?="_s + native(folder) + u'\\');
}

// Where a shortcut leads, as the Start menu and Explorer read it.
struct Shortcut {
    QString target;
    QString workingFolder;
};
std::optional<Shortcut> readShortcut(const QString &path) {
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link))))
        return std::nullopt;
    std::optional<Shortcut> result;
    IPersistFile *file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        wchar_t target[MAX_PATH] = {};
        wchar_t folder[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(reinterpret_cast<LPCOLESTR>(native(path).utf16()), STGM_READ)) &&
            SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH)))
            result = Shortcut{QString::fromWCharArray(target), QString::fromWCharArray(folder)};
        file->Release();
    }
    link->Release();
    return result;
}

// The full path of a process's program; empty when it cannot be read.
QString programOf(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const bool ok = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    return ok ? QString::fromWCharArray(path, int(size)) : QString();
}

// The process of `program` that shows a top-level window titled `title`; 0 while there is none.
DWORD processShowing(const QString &program, const QString &title) {
    struct Search {
        QString program;
        QString title;
        DWORD found = 0;
    } wanted{native(program), title};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            wchar_t text[256] = {};
            if (!IsWindowVisible(window) || GetWindowTextW(window, text, 256) <= 0 ||
                QString::fromWCharArray(text) != search->title)
                return TRUE;
            DWORD processId = 0;
            GetWindowThreadProcessId(window, &processId);
            if (programOf(processId).compare(search->program, Qt::CaseInsensitive) != 0)
                return TRUE;
            search->found = processId;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

bool terminate(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process)
        return false;
    const bool ended = TerminateProcess(process, 1) && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Ends every process of `program`: a client that started but showed no window must not make the next
// case of the same prefix find a running client.
void terminateAll(const QString &program) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (programOf(entry.th32ProcessID).compare(native(program), Qt::CaseInsensitive) == 0)
            terminate(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
}

// Every file below `folder` with its bytes' hash, by path relative to it.
QMap<QString, QByteArray> filesIn(const QString &folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The keychain entry of the client's store under `key`, as the client reads it; nullopt when absent.
std::optional<QString> keychainValue(const QString &key) {
    KeychainStoreBackend keychain(SecureStore::kServiceName);
    std::optional<StoreBackend::Result> result;
    keychain.read(key, [&result](const StoreBackend::Result &r) { result = r; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 10000) ||
        result->status != StoreBackend::Status::Ok)
        return std::nullopt;
    return result->value;
}
bool setKeychainValue(const QString &key, const QString &value) {
    KeychainStoreBackend keychain(SecureStore::kServiceName);
    std::optional<StoreBackend::Result> result;
    keychain.write(key, value, [&result](const StoreBackend::Result &r) { result = r; });
    return QTest::qWaitFor([&result] { return result.has_value(); }, 10000) &&
           result->status == StoreBackend::Status::Ok;
}
} // namespace

// The per-user installer and its uninstaller (packaging/windows/installer.nsi), run silently as a user or an
// administrator's script runs them, each test in a Wine prefix of its own (tests/wine/fresh-prefix.sh).
// The installer is the windows-demo build's (NORVEL_INSTALLER), whose client talks only to 127.0.0.1.
//
// What Wine cannot show: SmartScreen and the mark of the web on a downloaded installer, its Authenticode
// signature (the installer is not signed here), UAC (Wine never asks; the installer's manifest asking for
// no elevation is checked instead), and a real Start menu (Wine has none: the shortcut in the user's
// Programs folder, which the Start menu lists, is read as the Start menu reads it).
class TstWineInstaller : public QObject {
    Q_OBJECT
private:
    QString m_installer;
    QString m_deploy;

    QString defaultFolder() const { return knownFolder(FOLDERID_LocalAppData) + u"/Programs/"_s + kProduct; }
    QString startMenuShortcut() const { return knownFolder(FOLDERID_Programs) + u'/' + kProduct + u".lnk"_s; }
    QString desktopShortcut() const { return knownFolder(FOLDERID_Desktop) + u'/' + kProduct + u".lnk"_s; }
    QString repairScript() const {
        return QString::fromStdWString(RepairScript::startupFolder()) + u'/' +
               QString::fromWCharArray(RepairScript::kFileName);
    }
    static QString dataFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    }

    // Installs silently, into `folder` unless it is empty, and checks what an install leaves.
    void install(const QString &folder) {
        const QString commandLine = folder.isEmpty() ? u"/S"_s : u"/S /D="_s + native(folder);
        QCOMPARE(runSetup(m_installer, commandLine), 0);
        const QString where = folder.isEmpty() ? defaultFolder() : folder;
        // Every file of the deploy folder, as it is there.
        const QMap<QString, QByteArray> deployed = filesIn(m_deploy);
        const QMap<QString, QByteArray> installed = filesIn(where);
        for (auto it = deployed.cbegin(); it != deployed.cend(); ++it)
            QVERIFY2(installed.value(it.key()) == it.value(),
                     qPrintable(where + u'/' + it.key() + u" is not as deployed"_s));
        QVERIFY(installed.contains(u"uninstall.exe"_s));
        // The uninstall entry, the user's own.
        QCOMPARE(userText(kUninstallKey, L"DisplayName"), kProduct);
        QCOMPARE(userText(kUninstallKey, L"DisplayVersion"),
                 QString::fromUtf8(BuildSettings::kClientVersion));
        QCOMPARE(userText(kUninstallKey, L"InstallLocation"), native(where));
        QCOMPARE(userText(kUninstallKey, L"UninstallString"), u"\"%1\\uninstall.exe\""_s.arg(native(where)));
        HKEY machineWide = nullptr;
        QVERIFY(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &machineWide) != ERROR_SUCCESS);
    }

    // Starts the client as the Start menu does, from its shortcut; its process once it shows its window.
    DWORD startFromStartMenu(const QString &folder) {
        const std::optional<Shortcut> shortcut = readShortcut(startMenuShortcut());
        if (!shortcut) {
            QTest::qFail("the Start-menu shortcut cannot be read", __FILE__, __LINE__);
            return 0;
        }
        const std::wstring path = native(startMenuShortcut()).toStdWString();
        SHELLEXECUTEINFOW start{};
        start.cbSize = sizeof start;
        start.lpVerb = L"open";
        start.lpFile = path.c_str();
        start.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&start)) {
            QTest::qFail("the Start-menu shortcut does not start", __FILE__, __LINE__);
            return 0;
        }
        const QString program = folder + u"/norvel.exe"_s;
        DWORD client = 0;
        // A start under Wine on a busy machine may take a minute.
        (void)QTest::qWaitFor([&] { return (client = processShowing(program, kProduct)) != 0; }, 120000);
        if (!client) {
            // Whether it ended at start or runs without a window tells the two faults apart.
            const QString failure =
                u"the installed client showed no window (%1 client processes running)"_s.arg(
                    processesNamed(L"norvel.exe"));
            terminateAll(program);
            QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
        }
        return client;
    }

private slots:
    void initTestCase() {
        m_installer = qEnvironmentVariable("NORVEL_INSTALLER");
        m_deploy = qEnvironmentVariable("NORVEL_DEPLOY_DIR");
        QVERIFY2(QFileInfo::exists(m_installer),
                 qPrintable(m_installer + u" is missing: build the norvel_package target first"_s));
        QVERIFY2(QFileInfo::exists(m_deploy + u"/norvel.exe"_s), qPrintable(m_deploy));
        QVERIFY(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        // The client's names: its data folder is named after them.
        QCoreApplication::setApplicationName(kProduct);
        QCoreApplication::setOrganizationName(u"Norvel"_s);
        // The client this starts finds its DLLs and plugins in its own folder, as on a user's machine, and
        // shows its window on the Windows platform.
        for (const char *name : {"WINEPATH", "QT_PLUGIN_PATH", "QT_QPA_PLATFORM"})
            qunsetenv(name);
    }

    void cleanupTestCase() { CoUninitialize(); }

    // The folder the user chose; in the second case after an install into the default one, which moves.
    void installsForTheUserAndStarts_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("installedBefore");
        QTest::newRow("default") << QString() << false;
        QTest::newRow("spaces-chinese") << QDir::homePath() + u"/我的 软件/Norvel 加速器"_s << true;
    }
    void installsForTheUserAndStarts() {
        QFETCH(QString, folder);
        QFETCH(bool, installedBefore);
        if (installedBefore) {
            install({});
            QVERIFY(writeFile(defaultFolder() + u"/我的笔记.txt"_s, "mine"));
            QVERIFY(setUserText(kRunKey, L"Norvel加速器",
                                u"\"%1\\norvel.exe\" --autostart"_s.arg(native(defaultFolder()))));
        }
        install(folder);
        if (QTest::currentTestFailed())
            return;
        if (installedBefore) {
            // One install: the earlier copy's files are gone, a file of the user's own stays.
            QVERIFY(!QFileInfo::exists(defaultFolder() + u"/norvel.exe"_s));
            QVERIFY(!QFileInfo::exists(defaultFolder() + u"/platforms"_s));
            QVERIFY(QFileInfo::exists(defaultFolder() + u"/我的笔记.txt"_s));
            // The start at logon follows the client to its new folder.
            QCOMPARE(userText(kRunKey, L"Norvel加速器"),
                     u"\"%1\\norvel.exe\" --autostart"_s.arg(native(folder)));
        }
        const QString where = folder.isEmpty() ? defaultFolder() : folder;
        // The client finds its core under its working folder.
        for (const QString &path : {startMenuShortcut(), desktopShortcut()}) {
            const std::optional<Shortcut> shortcut = readShortcut(path);
            QVERIFY2(shortcut, qPrintable(path));
            QCOMPARE(shortcut->target, native(where + u"/norvel.exe"_s));
            QCOMPARE(shortcut->workingFolder, native(where));
        }
        const DWORD client = startFromStartMenu(where);
        QVERIFY(client);
        QVERIFY(terminate(client));
    }

    // A running client is never overwritten; quit, the same installer replaces every file of the earlier
    // install and keeps what is the user's.
    void refusedWhileRunningThenUpgrades() {
        install({});
        if (QTest::currentTestFailed())
            return;
        const QString folder = defaultFolder();
        // What the user has from the earlier version: their data, the logon repair, autostart, a file of
        // their own in the folder.
        QVERIFY(setKeychainValue(StoreKeys::kLoginName, u"demo@norvel.example"_s));
        QVERIFY(setKeychainValue(StoreKeys::kDefLineId, u"3"_s));
        const QString savedProxy = SavedProxySetting::defaultPath();
        QVERIFY(writeFile(savedProxy, "{\"wininet\":{}}"));
        QVERIFY(writeFile(repairScript(), QByteArray::fromStdString(RepairScript::content(
                                              native(folder + u"/norvel.exe"_s).toStdWString()))));
        const QString autostart = u"\"%1\\norvel.exe\" --autostart"_s.arg(native(folder));
        QVERIFY(setUserText(kRunKey, L"Norvel加速器", autostart));
        QVERIFY(writeFile(folder + u"/我的笔记.txt"_s, "mine"));
        // The earlier version's files: one changed, one this version no longer has.
        QVERIFY(writeFile(folder + u"/licenses/LGPL-3.txt"_s, "an earlier text"));
        QVERIFY(writeFile(folder + u"/imageformats/qold.dll"_s, "an earlier plugin"));
        {
            QFile manifest(folder + u"/norvel-files.txt"_s);
            QVERIFY(manifest.open(QIODevice::Append));
            manifest.write("imageformats\\qold.dll\r\n");
        }

        const DWORD client = startFromStartMenu(folder);
        QVERIFY(client);
        const QMap<QString, QByteArray> before = filesIn(folder);
        QCOMPARE(runSetup(m_installer, u"/S"_s), kExitClientRunning);
        QCOMPARE(filesIn(folder), before);
        // The uninstaller refuses the same way and leaves everything.
        const RegistryValues settings = internetSettings();
        QCOMPARE(runUninstaller(folder, u"/S"_s), kExitClientRunning);
        QCOMPARE(filesIn(folder), before);
        QCOMPARE(userText(kUninstallKey, L"DisplayName"), kProduct);
        QVERIFY(QFileInfo::exists(startMenuShortcut()));
        QVERIFY(internetSettings() == settings);
        QVERIFY(terminate(client));

        install({});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!QFileInfo::exists(folder + u"/imageformats/qold.dll"_s));
        QVERIFY(QFileInfo::exists(folder + u"/我的笔记.txt"_s));
        QCOMPARE(keychainValue(StoreKeys::kLoginName), u"demo@norvel.example"_s);
        QCOMPARE(keychainValue(StoreKeys::kDefLineId), u"3"_s);
        QVERIFY(QFileInfo::exists(savedProxy));
        QVERIFY(QFileInfo::exists(repairScript()));
        QCOMPARE(userText(kRunKey, L"Norvel加速器"), autostart);
    }

    // A client that connected and was killed left the proxy on its dead port: the uninstall gives the
    // user's own setting back and leaves nothing of the client, but the user's data unless asked.
    void uninstallGivesTheNetworkBack() {
        install({});
        if (QTest::currentTestFailed())
            return;
        const QString folder = defaultFolder();
        // The user's own setting: a proxy of the office, switched off, with exceptions.
        QVERIFY(setSetting(L"ProxyEnable", DWORD(0)));
        QVERIFY(setSetting(L"ProxyServer", u"192.0.2.80:3128"_s));
        QVERIFY(setSetting(L"ProxyOverride", u"*.corp.example;<local>"_s));
        const RegistryValues usersOwn = internetSettings();

        // The installed client connects (its setting, with the user's saved beside it, as its own code
        // writes them) and is killed.
        const DWORD client = startFromStartMenu(folder);
        QVERIFY(client);
        {
            const std::unique_ptr<SystemProxy> proxy = SystemProxy::create();
            std::optional<PlatformResult> set;
            proxy->set(SystemProxy::kClientHost, SystemProxy::kClientPort, this,
                       [&set](const PlatformResult &result) { set = result; });
            QTRY_VERIFY_WITH_TIMEOUT(set.has_value(), 10000);
            QVERIFY2(set->ok, qPrintable(set->error));
        }
        QCOMPARE(settingNumber(L"ProxyEnable"), DWORD(1));
        QVERIFY(settingText(L"ProxyServer").contains(u"127.0.0.1:10808"_s));
        QVERIFY(setKeychainValue(StoreKeys::kLoginName, u"demo@norvel.example"_s));
        QVERIFY(writeFile(repairScript(), QByteArray::fromStdString(RepairScript::content(
                                              native(folder + u"/norvel.exe"_s).toStdWString()))));
        QVERIFY(
            setUserText(kRunKey, L"Norvel加速器", u"\"%1\\norvel.exe\" --autostart"_s.arg(native(folder))));
        QVERIFY(setUserText(kRunKey, L"Another program", u"C:\\another.exe"_s));
        // The start-up list's mark of a start at logon the user switched off there.
        QVERIFY(setUserText(kRunApprovedKey, L"Norvel加速器", u"off"_s));
        QVERIFY(terminate(client));

        QCOMPARE(runUninstaller(folder, u"/S"_s), 0);
        QVERIFY(internetSettings() == usersOwn);
        QVERIFY(!QFileInfo::exists(SavedProxySetting::defaultPath()));
        QVERIFY(!QFileInfo::exists(repairScript()));
        QCOMPARE(userText(kRunKey, L"Norvel加速器"), QString());
        QCOMPARE(userText(kRunApprovedKey, L"Norvel加速器"), QString());
        QCOMPARE(userText(kRunKey, L"Another program"), u"C:\\another.exe"_s);
        QVERIFY(!QFileInfo::exists(startMenuShortcut()));
        QVERIFY(!QFileInfo::exists(desktopShortcut()));
        QCOMPARE(userText(kUninstallKey, L"DisplayName"), QString());
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        QCOMPARE(processesNamed(L"norvel.exe"), 0);
        QCOMPARE(processesNamed(L"xray.exe"), 0);
        // Not asked to go.
        QCOMPARE(keychainValue(StoreKeys::kLoginName), u"demo@norvel.example"_s);
    }

    // "删除用户数据" (/DELETEUSERDATA silently): the keychain entries and the client's files go too.
    void uninstallRemovesTheUsersDataWhenAsked() {
        install({});
        if (QTest::currentTestFailed())
            return;
        for (const QString &key : StoreKeys::kAll)
            QVERIFY(setKeychainValue(key, u"value of "_s + key));
        QVERIFY(writeFile(dataFolder() + u"/cache/images/data8/picture"_s, "cached"));
        const QString coreConfig = QDir::tempPath() + u"/system_proxy.json"_s;
        QVERIFY(writeFile(coreConfig, "{\"outbounds\":[]}"));
        QCOMPARE(runUninstaller(defaultFolder(), u"/S /DELETEUSERDATA"_s), 0);
        for (const QString &key : StoreKeys::kAll)
            QCOMPARE(keychainValue(key), std::nullopt);
        QVERIFY(!QFileInfo::exists(dataFolder()));
        QVERIFY(!QFileInfo::exists(coreConfig));
        QVERIFY(!QFileInfo::exists(defaultFolder()));
    }

    // The shipped installer and zip carry the version in their names and resources, a SHA-256 file each,
    // and ask Windows for no elevation.
    void packagesCarryTheirVersion_data() {
        QTest::addColumn<QString>("installer");
        QTest::newRow("windows-demo") << m_installer;
        QTest::newRow("windows") << qEnvironmentVariable("NORVEL_SHIPPED_INSTALLER");
    }
    void packagesCarryTheirVersion() {
        QFETCH(QString, installer);
        if (!QFileInfo::exists(installer))
            QSKIP("the windows preset's packages are not built (cmake --build --preset windows --target "
                  "norvel_package)");
        const QString version = QString::fromUtf8(BuildSettings::kClientVersion);
        const QFileInfo setup(installer);
        QCOMPARE(setup.fileName(), u"Norvel-%1-setup.exe"_s.arg(version));
        const QString zip = setup.absolutePath() + u"/Norvel-%1-portable.zip"_s.arg(version);
        for (const QString &package : {installer, zip}) {
            QFile file(package);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(package));
            const QByteArray hash =
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
            QFile sum(package + u".sha256"_s);
            QVERIFY2(sum.open(QIODevice::ReadOnly), qPrintable(sum.fileName()));
            QCOMPARE(sum.readAll(), hash + "  " + QFileInfo(package).fileName().toUtf8() + '\n');
        }

        const std::wstring path = native(installer).toStdWString();
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        QVERIFY(size > 0);
        std::vector<BYTE> info(size);
        QVERIFY(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
        for (const auto &[name, expected] :
             {std::pair{L"ProductVersion", version}, {L"ProductName", kProduct}}) {
            void *value = nullptr;
            UINT length = 0;
            const std::wstring entry = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
            QVERIFY(VerQueryValueW(info.data(), entry.c_str(), &value, &length) && value);
            QCOMPARE(QString::fromWCharArray(static_cast<const wchar_t *>(value)), expected);
        }

        // The manifest Windows reads before it starts the installer: no administrator prompt.
        const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        QVERIFY(module);
        const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        QVERIFY(resource);
        const QByteArray manifest(static_cast<const char *>(LockResource(LoadResource(module, resource))),
                                  qsizetype(SizeofResource(module, resource)));
        FreeLibrary(module);
        QVERIFY2(manifest.contains("level=\"asInvoker\""), manifest.constData());
    }
};

QTEST_GUILESS_MAIN(TstWineInstaller)
#include "tst_wine_installer.moc"
