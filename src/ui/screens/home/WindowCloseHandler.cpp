#include "WindowCloseHandler.h"

#include <QWidget>

WindowCloseHandler::WindowCloseHandler(QWidget *home, MyHomePageState &state)
    : QObject(home), m_home(home), m_state(state) {}

void WindowCloseHandler::onWindowClose() {}
