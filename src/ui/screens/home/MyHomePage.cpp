/*
 * Builds the home screen and keeps its panels in step with one connection state. The state signals
 * a change, refresh() reads its flags and hands them to the panels, and what the user presses goes
 * back to the state, the navigator or a helper. Work that needs a shown screen waits for the first
 * show event and runs once. Logging out ends the connection before the stored data is removed, and
 * destroying the screen ends it as well.
 */
#include "ui/screens/home/MyHomePage.h"

#include "connection/MyHomePageState.h"
#include "connection/V2rayUtil.h"
#include "core/common/AppCommon.h"
#include "core/common/BuildSettings.h"
#include "core/common/SessionEnd.h"
#include "core/common/UserFeedback.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/SideMenu.h"
#include "ui/screens/account/UserTime.h"
#include "ui/screens/home/ConnectionStats.h"
#include "ui/screens/home/HomeStyle.h"
#include "ui/screens/home/LogoBar.h"
#include "ui/screens/home/MapArea.h"
#include "ui/screens/home/PortTakenPrompt.h"
#include "ui/screens/home/PowerButton.h"
#include "ui/screens/home/ProxyChangedPrompt.h"
#include "ui/screens/home/ProxyRepair.h"
#include "ui/screens/home/SelectLocation.h"
#include "ui/screens/home/V2rayTypeSelectPage.h"
#include "ui/screens/home/VersionCheck.h"
#include "ui/screens/home/WindowCloseHandler.h"
#include "ui/screens/invite/Share.h"
#include "ui/screens/lines/RecentConnection.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/settings/SettingsPage.h"
#include "ui/screens/store/CouponList.h"
#include "ui/screens/store/VPNPackagePage.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The state is made in the initializer list because MapArea, built in the body, takes a reference
// to it.
MyHomePage::MyHomePage(PlatformServices &platform, QWidget *parent)
    : QWidget(parent), m_platform(platform), m_state(new MyHomePageState(platform, this)) {
    setObjectName(u"myHomePage"_s);

    auto *column = new QWidget;
    column->setObjectName(u"homeColumn"_s);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, HomeStyle::kBottomMargin);
    layout->setSpacing(HomeStyle::kPanelGap);
    m_logoBar = new LogoBar(column);
    m_recent = new RecentConnection(column);
    m_userTime = new UserTime(column);
    m_map = new MapArea(*m_state, column);
    m_stats = new ConnectionStats(column);
    m_select = new SelectLocation(column);
    layout->addWidget(m_logoBar);
    layout->addWidget(m_recent);
    layout->addWidget(m_userTime);
    layout->addWidget(m_map);
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(HomeStyle::kSideMargin, 0, HomeStyle::kSideMargin, 0);
    rows->addWidget(m_stats);
    rows->addWidget(m_select);
    layout->addLayout(rows);
    layout->addStretch();

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"homeScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the width of the viewport; with the horizontal bar off, there is no other
    // way to reach content that is too wide.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the column, which was made without a parent, and so of
    // the panels in it.
    m_scroll->setWidget(column);
    m_scroll->setAutoFillBackground(true);
    column->setAutoFillBackground(true);

    m_menu = new HomeMenu;
    m_sideMenu = new SideMenu(m_scroll, m_menu, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_sideMenu);

    connect(m_logoBar, &LogoBar::menuPressed, this, &MyHomePage::openMenu);
    connect(m_map->modeButton(), &Pressable::pressed, this, &MyHomePage::selectV2rayTypeOptions);
    connect(m_menu, &HomeMenu::chosen, this, &MyHomePage::onMenuItem);
    // Focus returns to the button that opens the menu, but only when the menu has really closed on
    // a visible screen. Hiding the whole screen moves no focus.
    connect(m_menu, &HomeMenu::hidden, this, [this] {
        if (!m_sideMenu->isOpen() && isVisible())
            m_logoBar->menuButton()->setFocus();
    });
    connect(m_state, &MyHomePageState::changed, this, &MyHomePage::refresh);
    // Both prompts become children of this screen, so no pointer is kept and Qt deletes them with
    // it.
    new ProxyChangedPrompt(this, *m_state);
    new PortTakenPrompt(this, *m_state);
    // An expired session ends the connection before the login screen takes this screen's place.
    SessionEnd::addStep(
        this, [this](std::function<void()> finished) { m_state->endConnection(std::move(finished)); });
    // Gives the panels their first look: m_shownLook starts at -1, which equals neither 0 nor 1,
    // so this call gets past the early return in refresh().
    refresh();
}

MyHomePage::~MyHomePage() {
    // A connection must not outlive the screen that shows it. Whatever is still under way (a connect, a
    // disconnect, a proxy clear) finishes without the screen; the state then deletes itself.
    m_state->disconnect(this);
    // The signals are cut off first, because a change reported while the connection ends would
    // otherwise call refresh() on a screen already being destroyed.
    m_state->endConnectionAndDispose();
}

// Qt sends a show event each time the screen appears again, so the flag limits the startup steps
// to the first one.
void MyHomePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_firstShown)
        return;
    // Set before the steps run, so that a show event arriving during them cannot start them a
    // second time.
    m_firstShown = true;
    whenFirstShown();
}

// Started in this order, none waiting for the one before.
void MyHomePage::whenFirstShown() {
    // Subscribes itself to the window's close requests.
    new WindowCloseHandler(this, *m_state);
    // A line list pushed between two changes of the connection gets its flags through this signal;
    // otherwise it would wait for the next change.
    if (Navigator *navigator = Navigator::of(this))
        connect(navigator, &Navigator::topChanged, this, &MyHomePage::refreshLinePages);
    refresh();
    VersionCheck::checkVersion(this, m_platform);
    getLoginName();
    ProxyRepair::rmIEProxy(this, m_platform);
    ProxyRepair::clearStaleProxy(this, m_platform, *m_state);
}

// The stored name comes through a callback tied to this screen. A missing or empty name leaves
// both m_loginName and the menu as they were.
void MyHomePage::getLoginName() {
    AppCommon::getStorage(StoreKeys::kLoginName, this, [this](std::optional<QString> name) {
        if (!name || name->isEmpty())
            return;
        m_loginName = *name;
        m_menu->setLoginName(m_loginName);
    });
}

// Runs on every change of the state and may be called at any time. The mode, the connecting flags
// and the line pages are updated on each call, the rest only when the connected flag flips.
void MyHomePage::refresh() {
    const bool connected = m_state->isConnected();
    m_map->modeButton()->setMode(m_state->v2rayType());
    // A connect has read the stored line and mode: a change now would be shown but not used.
    m_recent->setConnecting(m_state->isConnecting());
    m_select->setConnecting(m_state->isConnecting());
    refreshLinePages();
    // The look below follows the connected flag only; changed() also reports the busy state.
    if (m_shownLook == int(connected))
        return;
    // Going from idle to connecting leaves the flag false, so 0 matches 0 and the call has
    // returned above. Once connected, 1 differs from 0 and the look switches a single time.
    m_shownLook = int(connected);
    m_logoBar->setConnected(connected);
    m_recent->setConnected(connected);
    m_userTime->setConnected(connected);
    m_map->setConnected(connected);
    m_stats->setConnected(connected);
    // The script is checked once per port, not once per connection: a reconnect on 10808 skips it,
    // while a move to 10809 runs it again.
    if (connected && m_state->localPort() != m_repairPort) {
        m_repairPort = m_state->localPort();
        ProxyRepair::keepScriptCurrent(m_platform);
    }
    // Zero means there is no moved port to show, either because nothing is connected or because
    // the usual port is in use. After a move to 10809 the panel gets 10809.
    m_stats->setMovedPort(
        connected && m_state->localPort() != MyHomePageState::kLocalProxyPort ? m_state->localPort() : 0);
    m_select->setConnected(connected);

    const QColor background = QColor::fromRgba(connected ? Style::kYellowColor : Style::kGrayColor);
    // The scroll area, its viewport and the column lie on top of each other, so all three get the
    // colour. Both palette roles are set, as either can serve as a widget's background.
    for (QWidget *w : {static_cast<QWidget *>(m_scroll), m_scroll->viewport(), m_scroll->widget()}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Base, background);
        w->setPalette(palette);
    }
    m_sideMenu->setBackdropColor(QColor::fromRgba(connected ? Style::kGrayColor : Style::kAmberColor));
}

// The line list lies over this screen (the tray connects while it is open): it refuses a pick on the same
// terms as the recommended panel.
void MyHomePage::refreshLinePages() {
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Goes through the whole stack and not just the top screen, since a line list may itself be
    // covered. The cast gives null for other screens, which are skipped.
    for (QWidget *screen : navigator->screens()) {
        if (auto *lines = qobject_cast<ServerListPage *>(screen)) {
            lines->setConnected(m_state->isConnected());
            lines->setConnecting(m_state->isConnecting());
        }
    }
}

void MyHomePage::selectV2rayTypeOptions() {
    if (m_state->isConnected() || m_state->isConnecting()) {
        UserFeedback::current()->showInfo(kModeRefusal);
        return;
    }
    ActionSheet::open(this, kModeSheetTitle,
                      {V2rayTypeSelectPage::nameOf(MyHomePageState::kSmartMode),
                       V2rayTypeSelectPage::nameOf(MyHomePageState::kGlobalMode)},
                      [this](int position) {
                          // A connect may have started behind the sheet (a screen reader can press the
                          // power button through it).
                          if (m_state->isConnected() || m_state->isConnecting()) {
                              UserFeedback::current()->showInfo(kModeRefusal);
                              return;
                          }
                          // The position follows the order of the names passed above: 0 is the
                          // smart mode, 1 the global one. Change the two together, or the sheet
                          // sets the mode the user did not pick.
                          m_state->setV2rayType(position == 0 ? MyHomePageState::kSmartMode
                                                              : MyHomePageState::kGlobalMode);
                      });
}

void MyHomePage::openMenu() {
    m_sideMenu->open();
}

void MyHomePage::onMenuItem(HomeMenu::Item item) {
    // Null when the screen is in no navigator; the entries that push a screen then do nothing, and
    // the others still work.
    Navigator *navigator = Navigator::of(this);
    switch (item) {
    case HomeMenu::Group:
        m_platform.urlOpener->open(QUrl(QString::fromUtf8(BuildSettings::kGroupLink)));
        break;
    case HomeMenu::Packages:
        VPNPackagePage::openSheet(this);
        break;
    case HomeMenu::Coupons:
        if (navigator)
            navigator->push(new CouponList);
        break;
    case HomeMenu::Promotion:
        if (navigator)
            navigator->push(new Share);
        break;
    case HomeMenu::Log:
        V2rayUtil::toLogcat(this);
        break;
    case HomeMenu::Settings:
        if (navigator)
            navigator->pushNamed(SettingsPage::kRoute);
        break;
    case HomeMenu::Logout:
        logout();
        break;
    }
}

void MyHomePage::logout() {
    AppCommon::confirm(this, kLogoutQuestion, [this] {
        // The connection ends first; then the session, as the user asked.
        m_state->endConnection([self = QPointer<MyHomePage>(this)] {
            // Ending the connection can outlast the screen. The guarded pointer is then null and
            // the remaining steps are dropped.
            if (self)
                self->logoutSteps();
        });
    });
}

// Not waited for, one after the other.
void MyHomePage::logoutSteps() {
    V2rayUtil::closeVpn(this);
    AppCommon::removeStorage();
    // Comes last because it replaces the very screen the steps before it work for.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popAndPushNamed(kLoginRoute);
}
