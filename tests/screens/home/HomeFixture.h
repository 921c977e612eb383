#pragma once

#include "TestHttpServer.h"
#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "connection/MyHomePageState.h"
#include "connection/V2rayUtil.h"
#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/core/CoreConfigFileLinux.h"
#include "platform/fake/FakeCoreProcesses.h"
#include "platform/fake/FakeDeviceId.h"
#include "platform/fake/FakeHostChannel.h"
#include "platform/fake/FakeLaunchAtLogin.h"
#include "platform/fake/FakeStartupRepair.h"
#include "platform/fake/FakeSystemProxy.h"
#include "platform/fake/FakeUrlOpener.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/Pressable.h"
#include "ui/screens/home/MyHomePage.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/login/LoginPage.h"
#include "ui/screens/settings/SettingsPage.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// What the user was told, in order, on top of the real overlay and login switch.
class RecordingFeedback : public AppFeedback {
public:
    using AppFeedback::AppFeedback;
    void showLoading(const QString &text) override {
        events << QStringLiteral("loading:") + text;
        AppFeedback::showLoading(text);
    }
    void showInfo(const QString &text) override {
        events << QStringLiteral("info:") + text;
        AppFeedback::showInfo(text);
    }
    void showSuccess(const QString &text) override {
        events << QStringLiteral("success:") + text;
        AppFeedback::showSuccess(text);
    }
    void showError(const QString &text) override {
        events << QStringLiteral("error:") + text;
        AppFeedback::showError(text);
    }
    void replaceWithLogin() override {
        events << QStringLiteral("login");
        AppFeedback::replaceWithLogin();
    }
    QStringList events;
};

inline QByteArray homeEnvelope(int status, const QJsonValue &data,
                               const QString &text = QStringLiteral("ok")) {
    QJsonObject object{{QStringLiteral("statusCode"), status}, {QStringLiteral("statusText"), text}};
    object.insert(QStringLiteral("data"), data);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The client's root in an AppWindow with the platform fakes, a local service with canned replies by path,
// and the in-memory store. A local listener stands in for the core's port, so nothing touches 10808.
struct HomeFixture {
    TestHttpServer service;
    QHash<QByteArray, QByteArray> replies; // by path after /ssr; anything else gets a 404 envelope
    QTcpServer corePort;
    quint16 corePortNumber = 0;
    QTemporaryDir dir;
    PlatformServices platform;
    FakeSystemProxy *proxy;
    FakeCoreProcesses *cores;
    FakeUrlOpener *urls;
    FakeHostChannel *host;
    FakeLaunchAtLogin *launch;
    std::unique_ptr<AppWindow> window;
    MyApp *app = nullptr;
    std::unique_ptr<RecordingFeedback> feedback;

    // Without `showWindow` the window stays hidden, as at a start into the tray.
    explicit HomeFixture(bool showWindow = true) {
        Motion::setTimeScale(0);
        SecureStore::useMemoryBackendForTests();
        // A signed-in user: without a session the login screen comes first.
        AppCommon::setStorage(StoreKeys::kUserToken, QStringLiteral("token-home"));
        Api::setBaseUrlForTests(service.baseUrl());
        // No lines unless a test gives some: a failed fetch would be told.
        replies.insert("/ssr-line/lines", homeEnvelope(200, QJsonArray()));
        service.setHandler([this](const TestHttpServer::Request &request) {
            const QByteArray path = request.target.mid(4); // after "/ssr"
            if (replies.contains(path))
                return TestHttpServer::json(replies.value(path));
            return TestHttpServer::json(homeEnvelope(404, QJsonValue(), QStringLiteral("not here")));
        });
        platform.systemProxy = std::make_unique<FakeSystemProxy>();
        platform.coreProcesses = std::make_unique<FakeCoreProcesses>();
        platform.coreConfigFile =
            std::make_unique<CoreConfigFileLinux>(dir.filePath(QStringLiteral("norvel")));
        // The logon repair is in place, so that its offer does not cover the screen (it has its own tests).
        auto repair = std::make_unique<FakeStartupRepair>();
        repair->present = true;
        platform.startupRepair = std::move(repair);
        platform.deviceId = std::make_unique<FakeDeviceId>();
        platform.urlOpener = std::make_unique<FakeUrlOpener>();
        platform.hostChannel = std::make_unique<FakeHostChannel>();
        platform.launchAtLogin = std::make_unique<FakeLaunchAtLogin>();
        proxy = static_cast<FakeSystemProxy *>(platform.systemProxy.get());
        cores = static_cast<FakeCoreProcesses *>(platform.coreProcesses.get());
        urls = static_cast<FakeUrlOpener *>(platform.urlOpener.get());
        host = static_cast<FakeHostChannel *>(platform.hostChannel.get());
        launch = static_cast<FakeLaunchAtLogin *>(platform.launchAtLogin.get());
        V2rayUtil::install(host);
        // The fake core "binds" its port when it starts, like a healthy core.
        corePort.listen(QHostAddress::LocalHost, 0);
        corePortNumber = corePort.serverPort();
        corePort.close();
        cores->onStarted = [this](FakeCoreProcess *) {
            corePort.listen(QHostAddress::LocalHost, corePortNumber);
        };

        Navigator::registerRoute(Navigator::kHomeRoute, [this] {
            auto *home = new MyHomePage(platform);
            home->state().setTimingForTests({2, 400, 50, corePortNumber});
            return home;
        });
        Navigator::registerRoute(QStringLiteral("/login"), [this] { return new LoginPage(platform); });
        Navigator::registerRoute(QStringLiteral("/serverList"), [] { return new ServerListPage; });
        Navigator::registerRoute(SettingsPage::kRoute, [this] { return new SettingsPage(platform); });
        window = std::make_unique<AppWindow>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        app = new MyApp(window.get(), 0);
        layout->addWidget(app);
        feedback = std::make_unique<RecordingFeedback>(app);
        UserFeedback::install(feedback.get());
        window->resize(480, 860);
        if (showWindow)
            window->show();
    }

    ~HomeFixture() {
        UserFeedback::install(nullptr);
        V2rayUtil::install(nullptr);
        window.reset();
        // A screen that went while connected leaves its state to end the connection on the loop; that
        // state still uses the platform fakes, so they stay until it has finished and gone.
        const bool disposed = QTest::qWaitFor(
            [] {
                return QCoreApplication::instance()
                    ->findChildren<MyHomePageState *>(Qt::FindDirectChildrenOnly)
                    .isEmpty();
            },
            5000);
        if (!disposed)
            qFatal("a home screen's connection did not end after the screen went");
    }

    MyHomePage *home() const { return qobject_cast<MyHomePage *>(app->navigator()->top()); }
    bool waitForHome() {
        // The version check's overlay holds the input until its answer.
        if (!QTest::qWaitFor([this] { return home() && home()->isVisible() && !app->overlay()->isLoading(); },
                             5000))
            return false;
        // The overlay's toast window may have taken the activation; the keyboard belongs to the window.
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
    void storeLine(const QString &id = QStringLiteral("7"),
                   const QString &region = QStringLiteral("日本-东京")) {
        AppCommon::setStorage(StoreKeys::kDefLineId, id);
        AppCommon::setStorage(StoreKeys::kDefRegion, region);
        replies.insert("/ssr-line/v2rayConfig/" + id.toUtf8() + "/1",
                       homeEnvelope(200, QStringLiteral("{\"inbounds\":[]}")));
        replies.insert("/ssr-line/v2rayConfig/" + id.toUtf8() + "/2",
                       homeEnvelope(200, QStringLiteral("{\"inbounds\":[]}")));
    }
    bool settled() const { return home() && !home()->state().isBusy(); }
    // Presses the power button of the shown home screen with a stored line; true once connected.
    bool connectHome() {
        storeLine();
        home()->findChild<Pressable *>(QStringLiteral("powerButton"))->press();
        return QTest::qWaitFor([this] { return home()->state().isConnected() && settled(); }, 5000);
    }
    int runningCores() const {
        int n = 0;
        for (const auto &p : cores->processes)
            n += p && p->isRunning() ? 1 : 0;
        return n;
    }
};
