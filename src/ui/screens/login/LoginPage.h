#pragma once

#include "ui/kit/LoginForm.h"

#include <QPointer>
#include <QWidget>

class AppWindow;
class PlatformServices;

// The login screen: login, sign-up with the e-mailed code, and password recovery.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(PlatformServices &platform, QWidget *parent = nullptr);

    LoginForm *form() const { return m_form; }
    // Every text of the login form, as the login screen shows it.
    static LoginForm::Texts texts();

    // The form's actions; each completes through `done` with nothing or the text to show.
    void authUser(const QString &name, const QString &password, const LoginForm::Done &done);
    void signupUser(const QString &name, const QString &password, const LoginForm::Done &done);
    void onResendCode(const QString &name, const QString &password, const LoginForm::Done &done);
    void signupConfirm(const QString &code, const QString &name, const QString &password,
                       const LoginForm::Done &done);
    void recoverPassword(const QString &name, const LoginForm::Done &done);

    // The window's close button while this screen is shown: confirm, then close the window.
    void onWindowClose();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sendCode(const QString &name, const LoginForm::Done &done);
    void _goHome();
    QString deviceId() const;

    PlatformServices &m_platform;
    LoginForm *m_form;
    QPointer<AppWindow> m_window;
    bool m_shownOnce = false;
};
