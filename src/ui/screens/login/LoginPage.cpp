#include "LoginPage.h"

LoginPage::LoginPage(PlatformServices &platform, QWidget *parent) : QWidget(parent), m_platform(platform) {
    setObjectName(QStringLiteral("loginPage"));
}
