#pragma once

#include "ui/kit/KitAnimation.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The ready-made account form with its modes: login, sign-up, the code confirmation after sign-up and
// password recovery. The caller gives every text, the two field validators and the five asynchronous
// actions; each action completes through `done` with nothing on success or an error text, which the form
// shows as an error notice while staying where it is. After a login or a confirmed sign-up the form plays
// its completion animation and then emits submitAnimationCompleted().
class LoginForm : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Login, Signup, ConfirmCode, Recover };

    struct Texts {
        QString title;
        QString userHint;
        QString passwordHint;
        QString confirmPasswordHint;
        QString passwordMismatch;
        QString forgotPassword;
        QString loginButton;
        QString signupButton;
        QString recoverHeading;
        QString recoverDescription;
        QString recoverButton;
        QString backButton;
        QString recoverSuccess;
        QString signupSuccess;
        QString codeIntro;
        QString codeHint;
        QString codeEmpty;
        QString resendButton;
        QString resendSuccess;
        QString confirmButton;
        QString confirmSuccess;
        QString errorTitle;
        QString successTitle;
    };

    using Done = std::function<void(std::optional<QString> error)>;
    using Validator = std::function<std::optional<QString>(const QString &value)>;
    using NamePasswordAction = std::function<void(const QString &name, const QString &password, Done done)>;

    Validator userValidator;
    Validator passwordValidator;
    NamePasswordAction onLogin;
    NamePasswordAction onSignup;
    NamePasswordAction onResendCode;
    std::function<void(const QString &code, const QString &name, const QString &password, Done done)>
        onConfirmSignup;
    std::function<void(const QString &name, Done done)> onRecoverPassword;

    explicit LoginForm(Texts texts, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    bool isBusy() const { return m_busy; }
    // The notice on show, empty when none.
    QString noticeTitle() const;
    QString noticeText() const;

signals:
    void modeChanged(LoginForm::Mode mode);
    void submitAnimationCompleted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void submit();
    void resend();
    bool validate();
    void setBusy(bool busy);
    Done completion(std::function<void()> onSuccess);
    void showNotice(bool error, const QString &text);
    void hideNotice();
    void playCompletion();
    void clearErrors();
    void setError(QLabel *label, const std::optional<QString> &error);

    Texts m_texts;
    Mode m_mode = Mode::Login;
    bool m_busy = false;
    bool m_completing = false;

    QLabel *m_title;
    QFrame *m_card;
    QLabel *m_heading;
    QLabel *m_description;
    QLineEdit *m_user;
    QLabel *m_userError;
    QLineEdit *m_password;
    QLabel *m_passwordError;
    QLineEdit *m_confirmPassword;
    QLabel *m_confirmPasswordError;
    QLineEdit *m_code;
    QLabel *m_codeError;
    QPushButton *m_forgot;
    QPushButton *m_submit;
    QPushButton *m_switch;
    QPushButton *m_resend;
    QPushButton *m_back;
    QFrame *m_notice;
    QLabel *m_noticeTitle;
    QLabel *m_noticeText;
    QTimer m_noticeTimer;
    KitAnimation m_completion;
    QPointF m_completionCentre;
};
