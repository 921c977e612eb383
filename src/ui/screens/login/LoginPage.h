#pragma once

#include <QWidget>

class PlatformServices;

// The login screen: login, sign-up with the e-mailed code, and password recovery.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(PlatformServices &platform, QWidget *parent = nullptr);

private:
    PlatformServices &m_platform;
};
