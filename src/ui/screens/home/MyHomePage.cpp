#include "MyHomePage.h"

MyHomePage::MyHomePage(PlatformServices &platform, QWidget *parent) : QWidget(parent), m_platform(platform) {
    setObjectName(QStringLiteral("myHomePage"));
}
