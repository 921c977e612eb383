#include "AdminPage.h"

AdminPage::AdminPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("adminPage"));
}
