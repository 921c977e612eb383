#pragma once

#include <QWidget>

// The account panel of the home screen: expiry and traffic of the signed-in account.
class UserTime : public QWidget {
    Q_OBJECT
public:
    explicit UserTime(QWidget *parent = nullptr);

    void setConnected(bool connected);

private:
    bool m_connected = false;
};
