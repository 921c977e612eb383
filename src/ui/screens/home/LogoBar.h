#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The top bar of the home screen: the product name and the "菜单" button that opens the side menu.
class LogoBar : public QWidget {
    Q_OBJECT
public:
    explicit LogoBar(QWidget *parent = nullptr);

    void setConnected(bool connected);
    QPushButton *menuButton() const { return m_menu; }

signals:
    void menuPressed();

private:
    QLabel *m_name;
    QPushButton *m_menu;
};
