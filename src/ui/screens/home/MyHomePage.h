#pragma once

#include "ui/screens/home/HomeMenu.h"

#include <QWidget>

class ConnectionStats;
class LogoBar;
class MapArea;
class MyHomePageState;
class PlatformServices;
class QScrollArea;
class RecentConnection;
class SelectLocation;
class SideMenu;
class UserTime;

// The main screen: top bar, recommended lines, account panel, map with the mode and power buttons, line row,
// and the side menu. Its state owns the connection; a connection never outlives the screen.
class MyHomePage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kLogoutQuestion = QStringLiteral("确认退出登录账号吗？");
    static inline const QString kModeRefusal = QStringLiteral("请先关闭加速后切换模式");
    static inline const QString kModeSheetTitle = QStringLiteral("请选择加速类型");
    static inline const QString kLoginRoute = QStringLiteral("/login");

    explicit MyHomePage(PlatformServices &platform, QWidget *parent = nullptr);
    ~MyHomePage() override;

    MyHomePageState &state() const { return *m_state; }
    SideMenu *sideMenu() const { return m_sideMenu; }
    HomeMenu *menu() const { return m_menu; }
    QString loginName() const { return m_loginName; }

    void getLoginName();
    void selectV2rayTypeOptions();
    void openMenu();
    void logout();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void whenFirstShown();
    // Applies the connection to the panels that are there; nothing is built again.
    void refresh();
    void refreshLinePages();
    void onMenuItem(HomeMenu::Item item);
    void logoutSteps();

    PlatformServices &m_platform;
    MyHomePageState *m_state;
    QString m_loginName;
    bool m_firstShown = false;
    // The port of the last connection the logon repair was checked for.
    quint16 m_repairPort = 0;
    int m_shownLook = -1;

    SideMenu *m_sideMenu;
    HomeMenu *m_menu;
    QScrollArea *m_scroll;
    LogoBar *m_logoBar;
    RecentConnection *m_recent;
    UserTime *m_userTime;
    MapArea *m_map;
    ConnectionStats *m_stats;
    SelectLocation *m_select;
};
