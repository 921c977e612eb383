#include "connection/AutoConnect.h"

#include "connection/MyHomePageState.h"
#include "core/api/Api.h"
#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/common/RecordText.h"
#include "core/common/UserFeedback.h"
#include "core/store/StoreKeys.h"

AutoConnect::AutoConnect(QObject *parent) : QObject(parent) {}

void AutoConnect::start() {
    if (m_started)
        return;
    m_started = true;
    readSetting();
}

// The connection a press went to is watched to its end, also when its screen goes meanwhile.
void AutoConnect::setState(MyHomePageState *state) {
    if (state == m_state || m_connecting)
        return;
    m_homeGone = m_homeGone || m_sawState;
    m_sawState = m_sawState || state;
    m_state = state;
    // A connect of the user's own before the decision is the user's choice, whatever came of it since.
    if (m_state)
        connect(m_state, &MyHomePageState::changed, this, [this, state] {
            if (state == m_state && !m_connecting && state->isConnected())
                m_userConnected = true;
        });
    if (m_state && m_decided && !m_finished && !m_homeGone)
        press();
}

void AutoConnect::readSetting() {
    AppCommon::getStorage(StoreKeys::kAutoConnect, this, [this](std::optional<QString> on) {
        if (on != StoreKeys::kTrue) {
            DebugLog::write(QStringLiteral("自动连接：未开启"));
            finish();
            return;
        }
        waitForProbe();
    });
}

// Before the probe has chosen a host, a request would go to the start address and might fail there.
void AutoConnect::waitForProbe() {
    Api::whenProbed(this, [this](bool chosen) {
        m_facts.probeChose = chosen;
        readStore();
    });
}

// Read after the probe, so that a line the user picked meanwhile counts.
void AutoConnect::readStore() {
    AppCommon::getStorage(StoreKeys::kUserToken, this, [this](std::optional<QString> token) {
        m_facts.loggedIn = token && !token->isEmpty();
    });
    AppCommon::getStorage(StoreKeys::kDefLineId, this, [this](std::optional<QString> line) {
        m_facts.lineStored = line && !line->isEmpty();
        checkAccount();
    });
}

void AutoConnect::checkAccount() {
    if (!m_facts.loggedIn || !m_facts.lineStored || !m_facts.probeChose) {
        decide();
        return;
    }
    HttpUtils::instance().get(QStringLiteral("/ssr-user/dueDateTime"), this,
                              [this](const BaseResponse &response) { onAccount(response); });
}

void AutoConnect::onAccount(const BaseResponse &response) {
    using Account = AutoConnectDecision::Facts::Account;
    const QString due = recordText(response.data);
    if (AppCommon::sessionExpired(response)) {
        m_facts.account = Account::LoginExpired;
    } else if (response.statusCode != 200) {
        m_facts.account = Account::Unknown;
        m_facts.accountError = response.statusText;
    } else if (due == kExpiredDueText) {
        m_facts.account = Account::Expired;
    } else {
        // "无" is what the envelope holds for a reply without data: nothing is known then.
        m_facts.account = due.isEmpty() || due == QStringLiteral("无") ? Account::Unknown : Account::Valid;
    }
    decide();
}

void AutoConnect::decide() {
    const AutoConnectDecision decision = AutoConnectDecision::decide(m_facts);
    if (!decision.connect) {
        DebugLog::write(QStringLiteral("自动连接：") + decision.message);
        emit notice(decision.message);
        finish();
        return;
    }
    m_decided = true;
    if (m_homeGone) {
        DebugLog::write(QStringLiteral("自动连接：首页已关闭，不再连接"));
        finish();
        return;
    }
    if (m_state)
        press();
}

void AutoConnect::press() {
    if (m_userConnected || m_state->isBusy() || m_state->isConnected()) {
        DebugLog::write(QStringLiteral("自动连接：用户已自行操作，不再连接"));
        finish();
        return;
    }
    DebugLog::write(QStringLiteral("自动连接：开始连接"));
    m_connecting = true;
    connect(m_state, &MyHomePageState::failureShown, this,
            [this](const QString &toast) { m_failure = toast; });
    // Queued: the connection reports a failure right after it has gone back to idle.
    connect(m_state, &MyHomePageState::changed, this, &AutoConnect::checkConnect, Qt::QueuedConnection);
    connect(m_state, &QObject::destroyed, this, &AutoConnect::checkConnect, Qt::QueuedConnection);
    m_state->pressBtn();
}

void AutoConnect::checkConnect() {
    if (!m_connecting || (m_state && m_state->isBusy()))
        return;
    if (m_state && m_state->isConnected()) {
        DebugLog::write(QStringLiteral("自动连接：已连接"));
        finish();
        return;
    }
    if (!m_failure.isEmpty()) {
        fail(m_failure);
        return;
    }
    // Without a message of its own the connect ended with the session, or the user ended it (logout, the
    // window's close), who needs no word about it.
    if (UserFeedback::current()->isShowingReplacedLogin()) {
        fail(AutoConnectDecision::kLoginExpired);
        return;
    }
    DebugLog::write(QStringLiteral("自动连接：连接已中止"));
    finish();
}

void AutoConnect::fail(const QString &why) {
    const QString message = AutoConnectDecision::kFailedText.arg(why);
    DebugLog::write(QStringLiteral("自动连接：") + message);
    finish();
    emit notice(message);
}

void AutoConnect::finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_connecting = false;
    if (m_state)
        m_state->disconnect(this);
    emit finished();
}
