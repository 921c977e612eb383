/*
 * Shows one switch for the system's logon entry and one for connecting after such a start, and
 * keeps both in step with storage. For the first switch the system has the last word: after a read
 * or a change the entry is asked again, and that answer is shown and stored, not the user's wish.
 * The second switch has its value in storage alone and is usable only while the first is on. Both
 * react to toggled(), so code that sets a switch goes through showState() to keep its own updates
 * apart from the user's.
 */
#include "ui/screens/settings/SettingsPage.h"

#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/common/UserFeedback.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "ui/kit/PageTitleBar.h"
#include "ui/kit/Style.h"
#include "ui/kit/SwitchButton.h"

#include <QFrame>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kInset = 12;
constexpr int kRowPadding = 16;

// Flags are stored as text and read by comparing with kTrue, so a value that was never stored
// counts as off.
QString storedFlag(bool on) {
    return on ? StoreKeys::kTrue : StoreKeys::kFalse;
}
} // namespace

// m_launch is borrowed from `platform`, which must outlive the page. It is null where the platform
// offers no logon entry; the first switch is then off and disabled, and the second is disabled
// with it.
SettingsPage::SettingsPage(PlatformServices &platform, QWidget *parent)
    : QWidget(parent), m_launch(platform.launchAtLogin.get()) {
    setObjectName(u"settingsPage"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#settingsPage { background: %1; }"_s.arg(Style::css(Style::kPageGreyColor)));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageTitleBar(kTitle, QColor::fromRgba(Style::kGrayColor),
                                       QColor::fromRgba(Style::kWhiteColor), this));

    auto *card = new QFrame(this);
    card->setObjectName(u"settingsCard"_s);
    card->setStyleSheet(u"#settingsCard { background: %1; border-radius: %2px; }"
                        u" #settingsDivider { background: %3; }"_s.arg(Style::css(Style::kWhiteColor))
                            .arg(Style::kCardRadius)
                            .arg(Style::css(Style::kDividerColor)));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(kRowPadding, 0, kRowPadding, 0);
    rows->setSpacing(0);
    m_autoStart = new SwitchButton(kAutoStartText, card);
    m_autoStart->setObjectName(u"autoStartSwitch"_s);
    rows->addWidget(m_autoStart);
    auto *divider = new QFrame(card);
    divider->setObjectName(u"settingsDivider"_s);
    divider->setFixedHeight(1);
    rows->addWidget(divider);
    m_autoConnect = new SwitchButton(kAutoConnectText, card);
    m_autoConnect->setObjectName(u"autoConnectSwitch"_s);
    rows->addWidget(m_autoConnect);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(kInset, kInset, kInset, kInset);
    body->addWidget(card);
    body->addStretch();
    column->addLayout(body, 1);

    // Any change the user makes (a click, Space, a screen reader's toggle); not the ones the screen makes.
    connect(m_autoStart, &SwitchButton::toggled, this, [this](bool on) {
        if (!m_showing)
            setAutoStart(on);
    });
    connect(m_autoConnect, &SwitchButton::toggled, this, [this](bool on) {
        if (!m_showing)
            setAutoConnect(on);
    });
    readSettings();
}

// The logon entry is read as the system has it now; the stored copy follows it, so that an entry another
// program removed stays off.
void SettingsPage::readSettings() {
    const bool autoStart = m_launch && m_launch->isEnabled();
    m_autoStart->setEnabled(m_launch != nullptr);
    showState(m_autoStart, autoStart);
    // Both answers may come after the user has already changed a switch: then the user's change stands.
    AppCommon::getStorage(StoreKeys::kAutoStart, this, [this](std::optional<QString> stored) {
        // The entry is asked again because it may have changed since `autoStart` was read. Storage
        // is written only on a difference: a stored kTrue with the entry gone becomes kFalse,
        // while a missing value with the entry off needs no write.
        const bool now = m_launch && m_launch->isEnabled();
        if ((stored == StoreKeys::kTrue) != now)
            AppCommon::setStorage(StoreKeys::kAutoStart, storedFlag(now));
    });
    AppCommon::getStorage(StoreKeys::kAutoConnect, this, [this](std::optional<QString> stored) {
        if (!m_autoConnectChanged)
            showState(m_autoConnect, stored == StoreKeys::kTrue);
    });
    // Reads the first switch, so it has to come after showState() has set it.
    followAutoStart();
}

void SettingsPage::setAutoStart(bool on) {
    if (!m_launch)
        return;
    PlatformResult result = on ? m_launch->enable() : m_launch->disable();
    // What counts is what the system will do at the next logon.
    if (result.ok && m_launch->isEnabled() != on)
        result = PlatformResult::failure(u"the logon entry is still "_s + (on ? u"off"_s : u"on"_s));
    if (!result.ok)
        DebugLog::write(u"❌ 错误: "_s + result.error);
    // After a failure this puts the switch back to what the system has. If the user turns it on
    // and enable() fails with the entry still off, the switch returns to off, kFalse is stored and
    // kEnableFailedToast is shown.
    const bool now = m_launch->isEnabled();
    showState(m_autoStart, now);
    AppCommon::setStorage(StoreKeys::kAutoStart, storedFlag(now));
    followAutoStart();
    if (!result.ok)
        UserFeedback::current()->showError(on ? kEnableFailedToast : kDisableFailedToast);
}

void SettingsPage::setAutoConnect(bool on) {
    // Set so that the read begun in readSettings(), should it answer later, does not put the old
    // value back on the switch.
    m_autoConnectChanged = true;
    AppCommon::setStorage(StoreKeys::kAutoConnect, storedFlag(on));
}

// toggled() is emitted while setChecked() runs, so the handlers see m_showing and do nothing.
// Without it, putting the switch back to off after a failed enable() would be taken for the user's
// wish and call disable().
void SettingsPage::showState(SwitchButton *control, bool on) {
    m_showing = true;
    control->setChecked(on);
    m_showing = false;
}

// Only the second switch's availability changes, not its check mark or stored value, so the user's
// choice is still there when the first switch is turned on again.
void SettingsPage::followAutoStart() {
    const bool usable = m_autoStart->isChecked();
    m_autoConnect->setEnabled(usable);
    m_autoConnect->setAccessibleDescription(usable ? QString() : kAutoConnectNeedsAutoStart);
    m_autoConnect->setToolTip(usable ? QString() : kAutoConnectNeedsAutoStart);
}
