#include "ServerListPage.h"

ServerListPage::ServerListPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("serverListPage"));
}
