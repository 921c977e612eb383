#include "UserTime.h"

UserTime::UserTime(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("userTime"));
}

void UserTime::setConnected(bool connected) {
    m_connected = connected;
    update();
}
