#pragma once

#include <QWidget>

// The administrator page: look a user up and add service time.
class AdminPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminPage(QWidget *parent = nullptr);
};
