/*
 * Takes pictures of the version, repair and close dialogs and of the stale-proxy toast over a
 * plain page. A local server answers the version request, and fakes stand for the system proxy,
 * the start-up repair and the URL opener. All the steps share one window, one home page and one
 * state object, so each dialog is closed before the next check opens its own. The proxy step comes
 * last and needs the fake's setting and the test port in place before it runs.
 */
#include "Shots.h"

#include "TestHttpServer.h"
#include "TestPorts.h"
#include "app/AppFeedback.h"
#include "app/MyApp.h"
#include "connection/MyHomePageState.h"
#include "core/api/Api.h"
#include "platform/PlatformServices.h"
#include "platform/fake/FakeStartupRepair.h"
#include "platform/fake/FakeSystemProxy.h"
#include "platform/fake/FakeUrlOpener.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/Style.h"
#include "ui/screens/home/ProxyRepair.h"
#include "ui/screens/home/VersionCheck.h"
#include "ui/screens/home/WindowCloseHandler.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Stands in for the home screen behind the dialogs of its start-up checks.
QWidget *homeStandIn() {
    auto *page = new QWidget;
    page->setObjectName(u"homeStandIn"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    // The background rule is tied to the object name, so it paints this page alone, while the
    // labels take only the white text from the second rule.
    page->setStyleSheet(u"#homeStandIn { background: %1; } QLabel { color: white; }"_s.arg(
        QColor::fromRgba(Style::kGrayColor).name()));
    auto *column = new QVBoxLayout(page);
    auto *label = new QLabel(u"Norvel加速器"_s, page);
    label->setFont(Fonts::text(22, QFont::Bold));
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}
} // namespace

namespace Shots {

void homeChecks() {
    // The reply is the same whatever path is asked for.
    TestHttpServer service([](const TestHttpServer::Request &) {
        return TestHttpServer::json(
            R"({"statusCode":200,"statusText":"ok","data":{"version":"1.2.0","filePath":"https://example.com/n.exe"}})");
    });
    Api::setBaseUrlForTests(service.baseUrl());
    PlatformServices platform;
    platform.systemProxy = std::make_unique<FakeSystemProxy>();
    platform.startupRepair = std::make_unique<FakeStartupRepair>();
    platform.urlOpener = std::make_unique<FakeUrlOpener>();

    AppWindow *window = newWindow();
    auto *root = new MyApp(window, 60 * 1000);
    window->layout()->addWidget(root);
    AppFeedback feedback(root);
    // The installed pointer is to a local object, so it has to be taken back before this function
    // returns.
    UserFeedback::install(&feedback);
    QWidget *home = homeStandIn();
    root->navigator()->push(home);
    auto *state = new MyHomePageState(platform, home);
    settle();

    VersionCheck::checkVersion(home, platform);
    // This waits for the request, not for the dialog: the settling inside save() gives the reply
    // time to open it. A timeout only prints a message; the picture is still written and the exit
    // code stays as it was.
    if (!QTest::qWaitFor([&service] { return !service.requests().isEmpty(); }, 3000))
        std::fprintf(stderr, "the version check sent no request\n");
    save(u"home-version-dialog"_s, window);
    closeLayers(window);

    ProxyRepair::rmIEProxy(home, platform);
    save(u"home-repair-dialog"_s, window);
    closeLayers(window);

    auto *handler = new WindowCloseHandler(home, *state);
    handler->onWindowClose();
    save(u"home-close-confirm"_s, window);
    closeLayers(window);

    // A proxy left on a local port where nothing listens.
    auto *proxy = static_cast<FakeSystemProxy *>(platform.systemProxy.get());
    const quint16 deadPort = closedPort();
    // The check and the fake's setting get the same port number, so the setting looks like one the
    // client itself left behind.
    ProxyRepair::setLocalPortForTests(deadPort);
    proxy->enabled = true;
    proxy->setHost = MyHomePageState::kLocalProxyHost;
    proxy->setPort = deadPort;
    // At time scale 0 a toast would hide before it is shot.
    Motion::setTimeScale(0.2);
    ProxyRepair::clearStaleProxy(home, platform, *state);
    // The fake's own flag tells that the clearing has happened.
    if (!QTest::qWaitFor([proxy] { return !proxy->enabled; }, 3000))
        std::fprintf(stderr, "the stale proxy was not cleared\n");
    save(u"home-stale-proxy-toast"_s, window);
    // The time scale and the test port are global, so both go back to 0 for the shots that follow.
    Motion::setTimeScale(0);
    ProxyRepair::setLocalPortForTests(0);

    UserFeedback::install(nullptr);
    delete window;
}

} // namespace Shots
