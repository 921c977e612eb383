#pragma once

#include <QWidget>

class PlatformServices;

// The main screen: top bar, recommended lines, account panel, map with the mode and power buttons, line row.
class MyHomePage : public QWidget {
    Q_OBJECT
public:
    explicit MyHomePage(PlatformServices &platform, QWidget *parent = nullptr);

private:
    PlatformServices &m_platform;
};
