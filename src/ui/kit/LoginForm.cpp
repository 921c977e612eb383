/*
 * Builds a form for login, signup, code confirmation and password recovery from one set of
 * widgets, of which setMode() shows those the current step needs. submit() validates the visible
 * fields, marks the form busy and calls the action set for the mode, passing it a Done made by
 * completion(). Calling that Done ends the busy state and either shows the error or moves on: to
 * another mode, or to the closing animation, whose end emits submitAnimationCompleted. m_busy and
 * m_completing together keep a second submit or resend from starting meanwhile.
 */
#include "ui/kit/LoginForm.h"

#include "core/common/DebugLog.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The hint is also the accessible name, since the field has no label of its own. The border is
// always 1px and takes the background's colour until focus, so gaining focus changes a colour and
// doesn't shift the text.
QLineEdit *makeField(const QString &hint, const QString &name, QWidget *parent, bool secret) {
    auto *f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setPlaceholderText(hint);
    f->setAccessibleName(hint);
    f->setFont(Fonts::text(Style::kBodyFontSize + 1));
    f->setMinimumHeight(Style::kFieldHeight);
    if (secret)
        f->setEchoMode(QLineEdit::Password);
    f->setStyleSheet(
        u"QLineEdit { background: %1; border: 1px solid %1; border-radius: %2px; padding: 0 12px; }"
        u"QLineEdit:focus { border: 1px solid %3; }"_s.arg(Style::css(Style::kFieldColor))
            .arg(Style::kFieldRadius)
            .arg(Style::css(Style::kAmberColor)));
    return f;
}

// Starts hidden; setError() shows it when there is a message and hides it again.
QLabel *makeErrorLabel(const QString &name, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAccessibleDescription(u"输入提示"_s);
    l->setFont(Fonts::text(Style::kSmallFontSize));
    l->setStyleSheet(u"color: %1; padding-left: 4px;"_s.arg(Style::css(Style::kErrorTextColor)));
    l->setWordWrap(true);
    l->hide();
    return l;
}

QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent, bool primary) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    // Inside a dialog an auto-default button would react to Return as well, while the fields
    // already submit on it through returnPressed.
    b->setAutoDefault(false);
    if (primary) {
        b->setFont(Fonts::text(Style::kBodyFontSize + 2, QFont::Bold));
        b->setMinimumHeight(Style::kButtonHeight);
        // Each arg() fills the lowest numbers still open: the first call sets %1 and %2, the next
        // the radius %3, the last %4 and %5. Adding a placeholder in between shifts all that
        // follow.
        b->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: %3px; }"
                         u"QPushButton:focus { border: 2px solid %2; }"
                         u"QPushButton:disabled { background: %4; color: %5; }"_s
                             .arg(Style::css(Style::kYellowColor), Style::css(Style::kNearBlackColor))
                             .arg(Style::kButtonHeight / 2)
                             .arg(Style::css(Style::kLightGreyColor), Style::css(Style::kWhiteColor)));
    } else {
        b->setFont(Fonts::text(Style::kBodyFontSize));
        b->setFlat(true);
        b->setStyleSheet(
            u"QPushButton { background: transparent; color: %1; border: none; padding: 6px; }"
            u"QPushButton:focus { text-decoration: underline; }"_s.arg(Style::css(Style::kGrayColor)));
    }
    return b;
}
} // namespace

LoginForm::LoginForm(Texts texts, QWidget *parent) : QWidget(parent), m_texts(std::move(texts)) {
    setObjectName(u"loginForm"_s);
    // A QWidget subclass needs this to paint the background from its style sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#loginForm { background: %1; }"_s.arg(Style::css(Style::kYellowColor)));

    m_title = new QLabel(m_texts.title, this);
    m_title->setObjectName(u"loginTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Fonts::display(Style::kFormTitleFontSize, QFont::Bold));
    m_title->setStyleSheet(u"color: %1;"_s.arg(Style::css(Style::kNearBlackColor)));

    m_notice = new QFrame(this);
    m_notice->setObjectName(u"loginNotice"_s);
    m_notice->setAttribute(Qt::WA_StyledBackground);
    auto *noticeColumn = new QVBoxLayout(m_notice);
    noticeColumn->setContentsMargins(14, 10, 14, 10);
    noticeColumn->setSpacing(2);
    m_noticeTitle = new QLabel(m_notice);
    m_noticeTitle->setObjectName(u"loginNoticeTitle"_s);
    m_noticeTitle->setAccessibleDescription(u"表单提示标题"_s);
    m_noticeTitle->setFont(Fonts::text(Style::kBodyFontSize, QFont::Bold));
    m_noticeText = new QLabel(m_notice);
    m_noticeText->setObjectName(u"loginNoticeText"_s);
    m_noticeText->setAccessibleDescription(u"表单提示"_s);
    m_noticeText->setFont(Fonts::text(Style::kBodyFontSize));
    // The notice carries the service's texts: markup in them must not format it or load a local file.
    m_noticeText->setTextFormat(Qt::PlainText);
    m_noticeText->setWordWrap(true);
    m_noticeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noticeColumn->addWidget(m_noticeTitle);
    noticeColumn->addWidget(m_noticeText);
    m_notice->hide();
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, this, &LoginForm::hideNotice);

    m_card = new QFrame(this);
    m_card->setObjectName(u"loginCard"_s);
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(
        u"#loginCard { background: white; border-radius: %1px; }"_s.arg(Style::kSheetRadius));
    m_card->setFixedWidth(Style::kLoginFormWidth);

    m_heading = new QLabel(m_texts.recoverHeading, m_card);
    m_heading->setObjectName(u"recoverHeading"_s);
    m_heading->setFont(Fonts::text(Style::kTitleFontSize + 2, QFont::Bold));
    m_heading->setAlignment(Qt::AlignCenter);
    m_description = new QLabel(m_card);
    m_description->setObjectName(u"formDescription"_s);
    m_description->setAccessibleDescription(u"表单说明"_s);
    m_description->setFont(Fonts::text(Style::kBodyFontSize));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setStyleSheet(u"color: %1;"_s.arg(Style::css(Style::kInfoColor)));

    m_user = makeField(m_texts.userHint, u"userField"_s, m_card, false);
    // Hints for input methods only; they don't check what is typed, which is left to
    // userValidator.
    m_user->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_userError = makeErrorLabel(u"userError"_s, m_card);
    m_password = makeField(m_texts.passwordHint, u"passwordField"_s, m_card, true);
    m_passwordError = makeErrorLabel(u"passwordError"_s, m_card);
    m_confirmPassword = makeField(m_texts.confirmPasswordHint, u"confirmPasswordField"_s, m_card, true);
    m_confirmPasswordError = makeErrorLabel(u"confirmPasswordError"_s, m_card);
    m_code = makeField(m_texts.codeHint, u"codeField"_s, m_card, false);
    m_codeError = makeErrorLabel(u"codeError"_s, m_card);

    m_forgot = makeButton(m_texts.forgotPassword, u"forgotButton"_s, m_card, false);
    // Created without text, as is the switch button below, because setMode() sets both for each
    // mode.
    m_submit = makeButton(QString(), u"submitButton"_s, m_card, true);
    m_resend = makeButton(m_texts.resendButton, u"resendButton"_s, m_card, false);
    m_switch = makeButton(QString(), u"switchButton"_s, m_card, false);
    m_back = makeButton(m_texts.backButton, u"backButton"_s, m_card, false);

    auto *cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(24, 24, 24, 16);
    cardColumn->setSpacing(8);
    cardColumn->addWidget(m_heading);
    cardColumn->addWidget(m_description);
    // Each error label follows its field, so a message appears right under the input it is about.
    // Hidden widgets take no room in the layout, and the card shrinks to the fields of the mode.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_user, m_userError, m_password, m_passwordError, m_confirmPassword,
                                          m_confirmPasswordError, m_code, m_codeError})
        cardColumn->addWidget(w);
    cardColumn->addWidget(m_forgot, 0, Qt::AlignRight);
    cardColumn->addSpacing(6);
    cardColumn->addWidget(m_submit);
    cardColumn->addWidget(m_resend, 0, Qt::AlignHCenter);
    cardColumn->addWidget(m_switch, 0, Qt::AlignHCenter);
    cardColumn->addWidget(m_back, 0, Qt::AlignHCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 40, 20, 40);
    column->setSpacing(20);
    // One part of the spare height goes above and two below: of 300 spare pixels, 100 and 200,
    // which puts the form above the middle.
    column->addStretch(1);
    column->addWidget(m_title);
    column->addWidget(m_notice);
    column->addWidget(m_card, 0, Qt::AlignHCenter);
    column->addStretch(2);
    m_notice->setFixedWidth(Style::kLoginFormWidth);
    column->setAlignment(m_notice, Qt::AlignHCenter);

    for (QLineEdit *f : {m_user, m_password, m_confirmPassword, m_code})
        connect(f, &QLineEdit::returnPressed, this, &LoginForm::submit);
    connect(m_submit, &QPushButton::clicked, this, &LoginForm::submit);
    connect(m_resend, &QPushButton::clicked, this, &LoginForm::resend);
    connect(m_forgot, &QPushButton::clicked, this, [this] { setMode(Mode::Recover); });
    connect(m_back, &QPushButton::clicked, this, [this] { setMode(Mode::Login); });
    // Reads m_mode at the click, so one connection serves both directions.
    connect(m_switch, &QPushButton::clicked, this,
            [this] { setMode(m_mode == Mode::Login ? Mode::Signup : Mode::Login); });

    m_completion.setStartValue(0.0);
    m_completion.setEndValue(1.0);
    // Slow at both ends: after a quarter of the time the value is 4 * 0.25^3 = 0.0625, after half
    // of it 0.5.
    m_completion.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_completion, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_completion, &QVariantAnimation::finished, this, &LoginForm::submitAnimationCompleted);

    m_mode = Mode::Signup; // so that setMode() below lays out the login mode
    setMode(Mode::Login);
}

// Switches the visible widgets and texts, drops old errors and emits modeChanged; asking for the
// current mode does none of this. The name and password keep their text while hidden, since
// confirming and resending a code send them again. The notice isn't touched either, so a message
// shown just before a switch stays readable.
void LoginForm::setMode(Mode mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    clearErrors();
    const bool login = mode == Mode::Login, signup = mode == Mode::Signup;
    const bool code = mode == Mode::ConfirmCode, recover = mode == Mode::Recover;
    m_heading->setVisible(recover);
    m_description->setVisible(recover || code);
    m_description->setText(recover ? m_texts.recoverDescription : m_texts.codeIntro);
    m_user->setVisible(!code);
    m_password->setVisible(login || signup);
    m_confirmPassword->setVisible(signup);
    m_code->setVisible(code);
    m_forgot->setVisible(login);
    m_resend->setVisible(code);
    m_switch->setVisible(login || signup);
    m_switch->setText(login ? m_texts.signupButton : m_texts.loginButton);
    m_switch->setAccessibleName(m_switch->text());
    m_back->setVisible(code || recover);
    // The last branch is recovery, the one mode left after the three tests.
    const QString submitText = login    ? m_texts.loginButton
                               : signup ? m_texts.signupButton
                               : code   ? m_texts.confirmButton
                                        : m_texts.recoverButton;
    m_submit->setText(submitText);
    m_submit->setAccessibleName(submitText);
    // A code from an earlier attempt must not be sent again. The name and password fields have
    // just been hidden, so typing is directed to the code field.
    if (code) {
        m_code->clear();
        m_code->setFocus();
    }
    emit modeChanged(mode);
}

void LoginForm::clearErrors() {
    for (QLabel *l : {m_userError, m_passwordError, m_confirmPasswordError, m_codeError})
        setError(l, std::nullopt);
}

// An error without a value clears and hides the label. The presence of a value decides, not its
// text: an empty message would still show the label.
void LoginForm::setError(QLabel *label, const std::optional<QString> &error) {
    label->setText(error.value_or(QString()));
    label->setAccessibleName(label->text());
    label->setVisible(error.has_value());
}

// Goes through every check of the mode instead of ending at the first failure, so all wrong fields
// are marked at once. Errors of the last attempt are cleared first.
bool LoginForm::validate() {
    clearErrors();
    bool ok = true;
    auto check = [&ok, this](QLabel *label, const Validator &validator, const QString &value) {
        // A validator that isn't set accepts any value.
        if (!validator)
            return;
        const std::optional<QString> error = validator(value);
        setError(label, error);
        // Once false, ok stays false, whatever later checks find.
        ok = ok && !error;
    };
    switch (m_mode) {
    case Mode::Login:
        check(m_userError, userValidator, m_user->text());
        check(m_passwordError, passwordValidator, m_password->text());
        break;
    case Mode::Signup:
        check(m_userError, userValidator, m_user->text());
        check(m_passwordError, passwordValidator, m_password->text());
        // Compared exactly, spaces and case included. Two empty fields match, so refusing an empty
        // password is up to passwordValidator.
        if (m_confirmPassword->text() != m_password->text()) {
            setError(m_confirmPasswordError, m_texts.passwordMismatch);
            ok = false;
        }
        break;
    case Mode::Recover:
        check(m_userError, userValidator, m_user->text());
        break;
    case Mode::ConfirmCode:
        // Tested trimmed, as it is sent: a code of spaces only counts as empty.
        if (m_code->text().trimmed().isEmpty()) {
            setError(m_codeError, m_texts.codeEmpty);
            ok = false;
        }
        break;
    }
    return ok;
}

// Disables the buttons only. The fields stay editable and Return in them still reaches submit(),
// which is why submit() tests m_busy itself.
void LoginForm::setBusy(bool busy) {
    m_busy = busy;
    for (QWidget *w : std::initializer_list<QWidget *>{m_submit, m_resend, m_switch, m_back, m_forgot})
        w->setEnabled(!busy);
}

// Wraps what follows a success into the callback handed to an action. The callback may be called
// after the form is gone or more than once; only the first call on a living form has an effect.
// The onSuccess functions hold a plain this, so the test of self has to come before them.
LoginForm::Done LoginForm::completion(std::function<void()> onSuccess) {
    QPointer<LoginForm> self(this);
    // Shared, because copying a std::function copies its captures: with a plain bool each copy
    // could answer once.
    auto called = std::make_shared<bool>(false);
    return [self, called, onSuccess = std::move(onSuccess)](std::optional<QString> error) {
        if (!self || *called)
            return; // the form is gone, or the action answered twice
        *called = true;
        // Comes before the outcome, so the buttons work again after an error and in the mode that
        // a success switches to.
        self->setBusy(false);
        if (error)
            self->showNotice(true, *error);
        else
            onSuccess();
    };
}

// Does nothing while an action is running, during the closing animation or when a field is wrong.
// The name and password go out as typed; only the code is trimmed.
void LoginForm::submit() {
    if (m_busy || m_completing || !validate())
        return;
    const QString name = m_user->text();
    const QString password = m_password->text();
    auto missing = [](const char *what) {
        DebugLog::write(u"登录表单缺少操作："_s + QLatin1StringView(what));
    };
    // Set before the action is called, because the action may answer at once. Set afterwards, it
    // would leave the form busy with no answer left to end it.
    setBusy(true);
    switch (m_mode) {
    case Mode::Login:
        // Without an action nobody would call Done, so the busy state is ended here. The comma
        // runs the log entry first, then setBusy().
        if (!onLogin)
            return missing("onLogin"), setBusy(false);
        onLogin(name, password, completion([this] { playCompletion(); }));
        break;
    case Mode::Signup:
        if (!onSignup)
            return missing("onSignup"), setBusy(false);
        onSignup(name, password, completion([this] {
                     showNotice(false, m_texts.signupSuccess);
                     setMode(Mode::ConfirmCode);
                 }));
        break;
    case Mode::ConfirmCode:
        if (!onConfirmSignup)
            return missing("onConfirmSignup"), setBusy(false);
        // The name and password come from the fields hidden since signup, so an action can log in
        // after confirming.
        onConfirmSignup(m_code->text().trimmed(), name, password, completion([this] {
                            showNotice(false, m_texts.confirmSuccess);
                            playCompletion();
                        }));
        break;
    case Mode::Recover:
        if (!onRecoverPassword)
            return missing("onRecoverPassword"), setBusy(false);
        // Needs only the name. A success leads back to the login mode, with the notice above the
        // card.
        onRecoverPassword(name, completion([this] {
                              setMode(Mode::Login);
                              showNotice(false, m_texts.recoverSuccess);
                          }));
        break;
    }
}

// Sends the name and password kept from signup without validating again, and leaves the mode and
// any typed code as they are.
void LoginForm::resend() {
    if (m_busy || m_completing)
        return;
    if (!onResendCode) {
        DebugLog::write(u"登录表单缺少操作：onResendCode"_s);
        return;
    }
    setBusy(true);
    onResendCode(m_user->text(), m_password->text(),
                 completion([this] { showNotice(false, m_texts.resendSuccess); }));
}

// Replaces a notice that is still showing and restarts the timer, so the new text gets its full
// time.
void LoginForm::showNotice(bool error, const QString &text) {
    const QRgb color = error ? Style::kErrorColor : Style::kSuccessColor;
    m_notice->setStyleSheet(
        u"#loginNotice { background: %1; border-radius: %2px; } QLabel { color: white; }"_s
            .arg(Style::css(color))
            .arg(Style::kCardRadius));
    m_noticeTitle->setText(error ? m_texts.errorTitle : m_texts.successTitle);
    m_noticeText->setText(text);
    m_noticeText->setAccessibleName(text);
    m_notice->show();
    m_noticeTimer.start(Motion::duration(Style::kFormNoticeMs));
}

void LoginForm::hideNotice() {
    m_notice->hide();
    m_noticeTitle->clear();
    m_noticeText->clear();
}

// Asks isHidden() rather than isVisible(): a notice that is up is reported even when the form's
// own window isn't on screen.
QString LoginForm::noticeTitle() const {
    return m_notice->isHidden() ? QString() : m_noticeTitle->text();
}

QString LoginForm::noticeText() const {
    return m_notice->isHidden() ? QString() : m_noticeText->text();
}

// From here m_completing makes submit() and resend() return at once, taking over from m_busy,
// which completion() has just cleared.
void LoginForm::playCompletion() {
    m_completing = true;
    // Mapped into the form's coordinates, in which paintEvent() draws, while the card is still in
    // place.
    m_completionCentre = QPointF(m_submit->mapTo(this, m_submit->rect().center()));
    m_card->hide();
    m_completion.setDuration(Motion::duration(Style::kFormCompletionMs));
    m_completion.start();
}

// Draws on the form itself, below its child widgets, so the title and a notice stay visible over
// the growing circle.
void LoginForm::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    if (!m_completing)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The button's colour grows from the button to the whole form.
    const qreal v = m_completion.currentValue().toReal();
    // The distance to the farthest corner, so that the full circle covers the form. In a 400 by
    // 600 form with the centre at (200, 400) it is hypot(200, 400), about 447; at a value of 0.5
    // the radius is about 224.
    const qreal reach = std::hypot(qMax(m_completionCentre.x(), width() - m_completionCentre.x()),
                                   qMax(m_completionCentre.y(), height() - m_completionCentre.y()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(Style::kGrayColor));
    p.drawEllipse(m_completionCentre, reach * v, reach * v);
}
