#include "ui/screens/tray/TrayController.h"

#include "connection/MyHomePageState.h"
#include "core/common/AppCommon.h"
#include "core/common/RecordText.h"
#include "core/common/UserFeedback.h"
#include "core/store/StoreKeys.h"
#include "ui/screens/home/ConnectionStats.h"
#include "ui/screens/home/V2rayTypeSelectPage.h"

using namespace Qt::StringLiterals;

namespace {
// What reaches the notification area is plain text: a desktop's notification server may read markup, a
// Windows balloon does not, so escaping would show on one of them. Look-alike signs read the same on both.
QString trayText(const QString &text) {
    QString plain = plainText(text);
    plain.replace(u'<', u'＜').replace(u'>', u'＞').replace(u'&', u'＆');
    return plain;
}
} // namespace

TrayController::TrayController(TrayIcon &icon, Window window, QObject *parent)
    : QObject(parent), m_icon(icon), m_window(std::move(window)) {
    m_icon.setItem(TrayIcon::Item::ShowWindow, kShowWindowText, true);
    m_icon.setItem(TrayIcon::Item::Quit, kQuitText, true);
    connect(&m_icon, &TrayIcon::triggered, this, &TrayController::onTriggered);
    connect(&m_icon, &TrayIcon::activated, this, [this] {
        if (m_window.bringToFront)
            m_window.bringToFront();
    });
    refresh();
}

void TrayController::setState(MyHomePageState *state) {
    if (state == m_state)
        return;
    if (m_state)
        m_state->disconnect(this);
    m_state = state;
    if (m_state) {
        connect(m_state, &MyHomePageState::changed, this, &TrayController::refresh);
        connect(m_state, &MyHomePageState::failureShown, this, &TrayController::onFailure);
        // A state that goes takes its connection with it.
        connect(m_state, &QObject::destroyed, this, &TrayController::refresh);
    }
    refresh();
}

void TrayController::refresh() {
    const bool connected = m_state && m_state->isConnected();
    if (connected && !m_shownConnected)
        readRegion();
    m_shownConnected = connected;
    m_icon.setLook(connected ? TrayIcon::Look::Connected : TrayIcon::Look::Disconnected);
    QString tip = kDisconnectedTip;
    if (connected) {
        tip = kConnectedTip + trayText(m_region) + u"（"_s +
              V2rayTypeSelectPage::nameOf(m_state->v2rayType()) + u"）"_s;
        if (m_state->localPort() != MyHomePageState::kLocalProxyPort)
            tip += u"\n"_s + MyHomePageState::kMovedPortNote.arg(m_state->localPort());
    }
    m_icon.setToolTip(tip);
    m_icon.setItem(TrayIcon::Item::Connection, connected ? kDisconnectText : kConnectText,
                   m_state != nullptr && !m_state->isBusy()); // a press while busy would do nothing
}

// The line cannot change while connected: one read per connection is enough.
void TrayController::readRegion() {
    // As the connection row shows it, also while the store has not answered yet.
    m_region = ConnectionStats::kDefaultRegion;
    AppCommon::getStorage(StoreKeys::kDefRegion, this, [this](std::optional<QString> region) {
        if (region)
            m_region = *region;
        refresh();
    });
}

void TrayController::onTriggered(TrayIcon::Item item) {
    switch (item) {
    case TrayIcon::Item::Connection:
        // Exactly the power button's press, with its refusals and toasts.
        if (m_state)
            m_state->pressBtn();
        break;
    case TrayIcon::Item::ShowWindow:
        if (m_window.bringToFront)
            m_window.bringToFront();
        break;
    case TrayIcon::Item::Quit:
        if (m_window.requestClose)
            m_window.requestClose();
        break;
    }
}

void TrayController::onFailure(const QString &toast) {
    if ((m_window.isSeen && m_window.isSeen()) || (m_autoConnect && m_autoConnect->isConnecting()))
        return;
    m_icon.showMessage(kAppName, trayText(toast));
}

void TrayController::setAutoConnect(AutoConnect *autoConnect) {
    m_autoConnect = autoConnect;
    connect(autoConnect, &AutoConnect::notice, this, &TrayController::tell);
}

void TrayController::tell(const QString &text) {
    if (m_window.isSeen && m_window.isSeen()) {
        UserFeedback::current()->showError(text);
        return;
    }
    m_icon.showMessage(kAppName, trayText(text));
}
