#include "Share.h"

Share::Share(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("share"));
}
