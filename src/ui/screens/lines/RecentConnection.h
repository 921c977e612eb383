#pragma once

#include <QWidget>

// The recommended lines panel of the home screen.
class RecentConnection : public QWidget {
    Q_OBJECT
public:
    explicit RecentConnection(QWidget *parent = nullptr);

    void setConnected(bool connected) { m_connected = connected; }

private:
    bool m_connected = false;
};
