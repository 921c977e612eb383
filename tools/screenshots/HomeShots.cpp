/*
 * Takes pictures of the real home screen: disconnected, connected, and with its port held by
 * another program. Each run builds its own HomeFixture, puts the canned replies in before it waits
 * for the home screen, and gives up its remaining pictures if that screen or the connection does
 * not come up. The fakes are reached through raw pointers while the fixture's platform owns them,
 * so a run can change what the client sees halfway through.
 */
#include "Shots.h"

#include "HomeFixture.h"
#include "platform/fake/FakeLocalPortCheck.h"
#include "platform/fake/FakeProxySettingWatch.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/SideMenu.h"
#include "ui/kit/Style.h"

#include <QJsonArray>
#include <QPushButton>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Canned replies for the panels the home screen holds, so that they show figures rather than waiting.
void fillReplies(HomeFixture &f) {
    QJsonArray lines;
    const QStringList names{u"日本"_s, u"德国"_s, u"瑞士"_s};
    const QStringList regions{u"东京"_s, u"法兰克福"_s, u"苏黎世"_s};
    // The index varies the rows: ids 7, 8 and 9, user counts 12, 17 and 22, and status -1 for the
    // last one only.
    for (int i = 0; i < names.size(); ++i) {
        lines.append(QJsonObject{{u"id"_s, 7 + i},
                                 {u"lineName"_s, names.at(i)},
                                 {u"lineRegion"_s, regions.at(i)},
                                 {u"ssrAddress"_s, u"127.0.0.1"_s},
                                 {u"userCount"_s, 12 + 5 * i},
                                 {u"status"_s, i == 2 ? -1 : 0}});
    }
    f.replies.insert("/ssr-line/lines", homeEnvelope(200, lines));
    f.replies.insert("/ssr-user/dueDateTime", homeEnvelope(200, u"2027-03-01 12:00:00"_s));
    f.replies.insert(
        "/ssr-user/getTraffic",
        homeEnvelope(200, QJsonObject{{u"used"_s, 12.5}, {u"total"_s, 100}, {u"resetDay"_s, 9}}));
    f.replies.insert("/app/version", homeEnvelope(200, QJsonObject{{u"version"_s, u"1.1.2"_s}}));
    AppCommon::setStorage(StoreKeys::kLoginName, u"demo@norvel.example"_s);
}

// One call shoots one look. Both looks give the home screen and its menu; the mode sheet is shot
// only when disconnected, the proxy question only when connected.
void shootBothLooks(bool connected) {
    HomeFixture f;
    auto *watch = new FakeProxySettingWatch;
    // The platform takes ownership; the raw pointer is kept so that fire() can be called later.
    f.platform.proxySettingWatch.reset(watch);
    fillReplies(f);
    f.window->resize(Style::kWindowWidth, Style::kWindowHeight);
    if (!f.waitForHome())
        return;
    const QString look = connected ? u"connected"_s : u"disconnected"_s;
    if (connected && !f.connectHome())
        return;
    Shots::save(u"home-"_s + look, f.window.get());
    f.home()->openMenu();
    Shots::save(u"home-menu-"_s + look, f.window.get());
    f.home()->sideMenu()->close();
    if (!connected) {
        f.home()->selectV2rayTypeOptions();
        Shots::save(u"home-mode-sheet"_s, f.window.get());
        Shots::closeLayers(f.window.get());
        return;
    }
    // Another program switched the proxy away.
    f.proxy->enabled = false;
    // The fake proxy is already off at this point, so whoever reacts to the signal and reads the
    // setting finds it changed.
    watch->fire();
    if (!QTest::qWaitFor([&f] { return f.window->findChild<MessageDialog *>() != nullptr; }, 3000))
        std::fprintf(stderr, "the proxy-changed question did not open\n");
    Shots::save(u"home-proxy-changed-dialog"_s, f.window.get());
    Shots::closeLayers(f.window.get());
}
// Another program holds 10808: the connect says which and offers another port; taken, the connection
// row tells the port in use.
void shootPortTaken() {
    HomeFixture f;
    fillReplies(f);
    f.window->resize(Style::kWindowWidth, Style::kWindowHeight);
    if (!f.waitForHome())
        return;
    f.storeLine();
    // The 7 in the path is the id of the first canned line. The data is a string that holds JSON,
    // not a nested object.
    f.replies.insert(
        "/ssr-line/v2rayConfig/7/1",
        homeEnvelope(200, uR"({"inbounds":[{"listen":"127.0.0.1","port":10808,"protocol":"http"}]})"_s));
    auto *ports = new FakeLocalPortCheck;
    ports->result.status = LocalPortCheck::Result::Status::Taken;
    ports->result.owner = u"OtherProxy.exe"_s;
    // The check has to be in place before the power button is pressed, or the connect would not
    // meet a taken port.
    f.platform.localPortCheck.reset(ports);
    f.home()->findChild<Pressable *>(u"powerButton"_s)->press();
    // Unlike the proxy question above, a missing dialog ends the run here, because the next step
    // presses a button on it.
    if (!QTest::qWaitFor([&f] { return f.window->findChild<MessageDialog *>() != nullptr; }, 5000)) {
        std::fprintf(stderr, "the port question did not open\n");
        return;
    }
    Shots::save(u"home-port-taken-dialog"_s, f.window.get());
    f.window->findChild<MessageDialog *>()->confirmButton()->click();
    // Being connected is not enough: the fixture must have settled too, so that the picture shows
    // the final connection row.
    if (!QTest::qWaitFor([&f] { return f.home()->state().isConnected() && f.settled(); }, 5000))
        std::fprintf(stderr, "the connect on another port did not finish\n");
    Shots::save(u"home-connected-moved-port"_s, f.window.get());
}
} // namespace

namespace Shots {

void homeScreens() {
    shootBothLooks(false);
    shootBothLooks(true);
    shootPortTaken();
}

} // namespace Shots
