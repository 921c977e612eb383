#include "RecentConnection.h"

RecentConnection::RecentConnection(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recentConnection"));
}
