#pragma once

#include <QObject>

class MyHomePageState;
class QWidget;

// Turns a close request of the window, while the home screen is shown, into the confirm and the clean-up
// before the window goes. Lives as long as `home`.
class WindowCloseHandler : public QObject {
    Q_OBJECT
public:
    WindowCloseHandler(QWidget *home, MyHomePageState &state);

    void onWindowClose();

private:
    QWidget *m_home;
    MyHomePageState &m_state;
};
