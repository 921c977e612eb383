/*
 * Connects a LoginForm to the account service: the constructor gives the form its texts, its two
 * validators and a callback for each action, and the callbacks send their requests through
 * HttpUtils. A reply is reported through the form's `done`, with nullopt for success or the text
 * to show. A login or a confirmed sign-up stores the session before it reports success, and the
 * form's submitAnimationCompleted signal then leads to the home screen. On its first show the page
 * also takes over the window's close button, so that closing asks for confirmation.
 */
#include "ui/screens/login/LoginPage.h"

#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/BuildSettings.h"
#include "core/common/DebugLog.h"
#include "core/common/RecordText.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/Navigator.h"
#include "ui/screens/login/LoginValidators.h"

#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Longer texts from the service are cut before they reach the form's notice.
constexpr qsizetype kMaxNoticeChars = 200;

QString noticeText(const QString &text) {
    return displayText(text, kMaxNoticeChars);
}

// The session token of a successful login or sign-up: the text form of `data`. A reply that carries no
// token (nothing, a list, an object, true) is not a success, whatever its code says: going on would open
// the home screen on a session the client does not have.
std::optional<QString> tokenOf(const BaseResponse &res) {
    // A text token is taken as it stands, with no trimming and no check of its form.
    if (res.data.isString()) {
        const QString token = res.data.toString();
        // "无" is what the envelope holds when the reply had no data at all.
        if (token.isEmpty() || token == u"无"_s)
            return std::nullopt;
        return token;
    }
    // A number is accepted too, but only a whole one below 2^53 (9007199254740992) in magnitude,
    // the range in which a double holds each integer exactly. So 12345 becomes "12345", while 1.5
    // and 1e16 give no token: a rounded number would be a different token.
    if (res.data.isDouble()) {
        const double number = res.data.toDouble();
        if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0)
            return QString::number(static_cast<qint64>(number));
    }
    return std::nullopt;
}

// Nothing means success here, the reverse of tokenOf(), so the result can go straight to `done`.
// Any status but 200 yields a value, and even an empty notice is still a failure because the
// optional is set.
std::optional<QString> failureOf(const BaseResponse &res) {
    if (res.statusCode == 200)
        return std::nullopt;
    return noticeText(res.statusText);
}
} // namespace

LoginForm::Texts LoginPage::texts() {
    LoginForm::Texts t;
    t.title = u"Norvel加速器"_s;
    t.userHint = u"用户名"_s;
    t.passwordHint = u"密码"_s;
    t.confirmPasswordHint = u"确认密码"_s;
    t.passwordMismatch = u"Password do not match!"_s;
    t.forgotPassword = u"忘记密码？"_s;
    t.loginButton = u"登录"_s;
    t.signupButton = u"注册"_s;
    t.recoverHeading = u"重置密码"_s;
    t.recoverDescription = u"点击重置您的账号密码！"_s;
    t.recoverButton = u"重置密码"_s;
    t.backButton = u"返回"_s;
    // This text is fixed when the form is built and does not come from the reply to
    // recoverPassword(), so kRecoveryPassword has to agree with the password the service sets.
    t.recoverSuccess = u"密码重置成功\n重置后密码："_s + QString::fromUtf8(BuildSettings::kRecoveryPassword);
    t.signupSuccess = u"注册成功！"_s;
    t.codeIntro = u"验证码已发送到您的电子邮件，请输入验证码以确认您的邮箱！"_s;
    t.codeHint = u"验证码"_s;
    t.codeEmpty = u"Confirmation code is empty"_s;
    t.resendButton = u"未收到验证码"_s;
    t.resendSuccess = u"新的邮件已经发送，请注意查看！"_s;
    t.confirmButton = u"验证"_s;
    t.confirmSuccess = u"Account confirmed."_s;
    t.errorTitle = u"Error"_s;
    t.successTitle = u"Success"_s;
    return t;
}

LoginPage::LoginPage(PlatformServices &platform, QWidget *parent) : QWidget(parent), m_platform(platform) {
    setObjectName(u"loginPage"_s);
    // The form is a child of the page and is deleted with it, which is why its callbacks may hold
    // a plain `this`.
    m_form = new LoginForm(texts(), this);
    m_form->userValidator = &LoginValidators::user;
    m_form->passwordValidator = &LoginValidators::password;
    m_form->onLogin = [this](const QString &n, const QString &p, LoginForm::Done d) { authUser(n, p, d); };
    m_form->onSignup = [this](const QString &n, const QString &p, LoginForm::Done d) { signupUser(n, p, d); };
    m_form->onResendCode = [this](const QString &n, const QString &p, LoginForm::Done d) {
        onResendCode(n, p, d);
    };
    m_form->onConfirmSignup = [this](const QString &c, const QString &n, const QString &p,
                                     LoginForm::Done d) { signupConfirm(c, n, p, d); };
    m_form->onRecoverPassword = [this](const QString &n, LoginForm::Done d) { recoverPassword(n, d); };
    // Leaving the page hangs on this signal and not on the reply handlers; those only store the
    // session and call `done`.
    connect(m_form, &LoginForm::submitAnimationCompleted, this, &LoginPage::_goHome);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_form);
}

void LoginPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Qt sends a show event again whenever a hidden page comes back; without the flag each of them
    // would add another close listener.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Looked up on the first show and not in the constructor, because a widget under construction
    // may not be inside its final window yet.
    m_window = AppWindow::of(this);
    if (m_window) {
        // The window drops the listener when this screen is destroyed.
        m_window->addCloseListener(this, [this] { onWindowClose(); });
        m_window->setPreventClose(true);
    }
    update();
}

void LoginPage::onWindowClose() {
    // Only the screen on show answers; prevent-close off means the window closes by itself.
    if (!m_window || !m_window->isPreventClose() || !isVisible())
        return;
    // The user may answer after the window is gone. The lambda therefore holds a QPointer, which
    // turns null when the window is deleted, and does not reach the window through `this`.
    QPointer<AppWindow> window = m_window;
    AppCommon::confirm(this, u"确认退出吗？"_s, [window] {
        if (window)
            window->destroyWindow();
    });
}

void LoginPage::authUser(const QString &name, const QString &password, const LoginForm::Done &done) {
    DebugLog::write(u"Name: "_s + name);
    HttpUtils::instance().post(u"/ssr-user/login"_s, {{u"email"_s, name}, {u"passWord"_s, password}}, this,
                               [name, password, done](const BaseResponse &res) {
                                   if (const auto failure = failureOf(res))
                                       return done(failure);
                                   const auto token = tokenOf(res);
                                   if (!token)
                                       return done(u"未知错误"_s);
                                   // The session is written before `done(std::nullopt)`, so it is
                                   // requested to be stored by the time the form moves on. A
                                   // failure or a missing token returns earlier and leaves the
                                   // stored values as they were.
                                   AppCommon::setStorage(StoreKeys::kUserToken, *token);
                                   AppCommon::setStorage(StoreKeys::kUsername, name);
                                   AppCommon::setStorage(StoreKeys::kPassword, password);
                                   AppCommon::setStorage(StoreKeys::kLoginName, name);
                                   done(std::nullopt);
                               });
}

// First step of a sign-up: it only asks the service to send the code. The password is not used
// yet; the form passes it again to signupConfirm(), which sends it together with the code.
void LoginPage::signupUser(const QString &name, const QString &, const LoginForm::Done &done) {
    DebugLog::write(u"Signup Name: "_s + name);
    sendCode(name, done);
}

void LoginPage::onResendCode(const QString &name, const QString &, const LoginForm::Done &done) {
    sendCode(name, done);
}

// Serves both the first request for a code and a resend. Only the status decides the outcome; the
// reply's data is not read.
void LoginPage::sendCode(const QString &name, const LoginForm::Done &done) {
    HttpUtils::instance().get(ApiPath(u"/ssr-user/registerEmail"_s).arg(name), this,
                              [done](const BaseResponse &res) { done(failureOf(res)); });
}

void LoginPage::signupConfirm(const QString &code, const QString &name, const QString &password,
                              const LoginForm::Done &done) {
    DebugLog::write(u"Signup Name: "_s + name);
    // The device ID is optional. Here a missing one goes into the body as nullopt and not as an
    // empty text, while recoverPassword() writes the word "null", since a path cannot carry a
    // missing value.
    const QString device = deviceId();
    const QMap<QString, std::optional<QString>> body{
        {u"email"_s, name},
        {u"passWord"_s, password},
        {u"deviceId"_s, device.isEmpty() ? std::nullopt : std::optional<QString>(device)},
        {u"randomCode"_s, code},
    };
    HttpUtils::instance().post(u"/ssr-user/register"_s, body, this, [name, done](const BaseResponse &res) {
        if (const auto failure = failureOf(res))
            return done(failure);
        const auto token = tokenOf(res);
        if (!token)
            return done(u"未知错误"_s);
        // A confirmed sign-up counts as a login, hence the token. Unlike authUser(), it leaves
        // kUsername and kPassword untouched.
        AppCommon::setStorage(StoreKeys::kUserToken, *token);
        AppCommon::setStorage(StoreKeys::kLoginName, name);
        done(std::nullopt);
    });
}

void LoginPage::recoverPassword(const QString &name, const LoginForm::Done &done) {
    DebugLog::write(u"Name: "_s + name);
    const QString device = deviceId();
    HttpUtils::instance().get(
        ApiPath(u"/ssr-user/resetPassword"_s).arg(name).arg(device.isEmpty() ? u"null"_s : device), this,
        [done](const BaseResponse &res) { done(failureOf(res)); });
}

// Empty when the platform has no device ID service; each caller turns that into its own form of
// "none".
QString LoginPage::deviceId() const {
    return m_platform.deviceId ? m_platform.deviceId->value() : QString();
}

// Without a Navigator above the page there is nowhere to go: a line is logged and the page stays
// on show.
void LoginPage::_goHome() {
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        DebugLog::write(u"没有首页可以显示"_s);
        return;
    }
    // Every screen goes, this one too: a home screen left below would still hold the old session.
    navigator->showHome();
}
