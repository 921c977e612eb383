#pragma once

#include "app/MyApp.h"
#include "core/lines/ServerEntity.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/SideMenu.h"
#include "ui/screens/home/HomeMenu.h"
#include "ui/screens/home/MyHomePage.h"
#include "ui/screens/home/ProxyRepair.h"
#include "ui/screens/home/SelectLocation.h"
#include "ui/screens/lines/ServerListPage.h"
#include "ui/screens/login/LoginPage.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// QTRY_VERIFY_WITH_TIMEOUT for a step that answers a value: a failure returns the empty one.
#define NORVEL_TRY_VERIFY_OR_RETURN(expr, timeout)                                                           \
    do {                                                                                                     \
        if (!QTest::qWaitFor([&] { return bool(expr); }, timeout)) {                                         \
            QTest::qFail(#expr, __FILE__, __LINE__);                                                         \
            return {};                                                                                       \
        }                                                                                                    \
    } while (false)

// A user's steps through the real client: what the end-to-end journeys on Linux and under Wine share. Every
// step goes through the controls' accessible actions, as a screen reader would. A step that fails records the
// failure and returns; the caller checks QTest::currentTestFailed().
class ClientJourney {
public:
    ClientJourney(AppWindow *window, MyApp *app) : m_window(window), m_app(app) {}

    static bool press(QWidget *control) {
        QAccessibleInterface *iface = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
        if (!iface || !iface->actionInterface())
            return false;
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    template <typename T = QWidget> static T *byName(QWidget *root, const QString &name) {
        if (!root)
            return nullptr;
        for (T *w : root->findChildren<T *>()) {
            if (w->isVisible() && w->accessibleName() == name)
                return w;
            if (auto *b = qobject_cast<QPushButton *>(w); b && b->isVisible() && b->text() == name)
                return w;
        }
        return nullptr;
    }

    MyHomePage *home() const { return qobject_cast<MyHomePage *>(m_app->navigator()->top()); }
    MessageDialog *dialog() const { return m_window->findChild<MessageDialog *>(); }
    QWidget *power() const { return home() ? byName(home(), QStringLiteral("加速开关")) : nullptr; }

    // Answers what the start puts in front of the user: the logon repair offer is accepted, and an expired
    // session's notice leads to the login screen.
    void answerStartDialogs() {
        // A press during a dialog's opening may go unheard on a busy machine: a dialog still there is
        // answered again, a few times at most.
        for (int presses = 0; presses < 10 && QTest::qWaitFor([this] { return dialog() != nullptr; }, 1500);
             ++presses) {
            QPointer<MessageDialog> d = dialog();
            QWidget *configure = byName(d, ProxyRepair::kConfigureButton);
            QVERIFY(press(configure ? configure : byName(d, QStringLiteral("确定"))));
            (void)QTest::qWaitFor([&] { return d.isNull() || dialog() != d; }, 3000);
        }
        QVERIFY(dialog() == nullptr);
    }

    // From a start without a session to the login screen: straight after the splash, or from the home
    // screen, where the service's answer leads there by itself or the side menu's logout does.
    void reachLogin() {
        const auto loginShown = [this] {
            return qobject_cast<LoginPage *>(m_app->navigator()->top()) != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(loginShown() || (home() && home()->isVisible()), 30000);
        if (loginShown())
            return;
        answerStartDialogs();
        if (QTest::currentTestFailed())
            return;
        if (!QTest::qWaitFor(loginShown, 3000) && home()) {
            QVERIFY(press(byName(home(), QStringLiteral("菜单"))));
            QTRY_VERIFY(loginShown() || home()->sideMenu()->isOpen());
            if (!loginShown()) {
                // The items are there once the menu has slid open.
                QTRY_VERIFY(byName(home()->menu(), QStringLiteral("退出登录")));
                QVERIFY(press(byName(home()->menu(), QStringLiteral("退出登录"))));
                QTRY_VERIFY(loginShown() || dialog());
                if (MessageDialog *d = dialog(); d && !loginShown())
                    QVERIFY(press(byName(d, QStringLiteral("确定"))));
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(loginShown(), 10000);
    }

    void logIn(const QString &email, const QString &password) {
        auto *page = qobject_cast<LoginPage *>(m_app->navigator()->top());
        QVERIFY(page);
        page->findChild<QLineEdit *>(QStringLiteral("userField"))->setText(email);
        page->findChild<QLineEdit *>(QStringLiteral("passwordField"))->setText(password);
        QVERIFY(press(page->findChild<QPushButton *>(QStringLiteral("submitButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(home() && home()->isVisible(), 10000);
        answerStartDialogs();
    }

    // The side menu names the account signed in.
    void checkMenuNames(const QString &email) {
        QVERIFY(press(byName(home(), QStringLiteral("菜单"))));
        QTRY_VERIFY(home()->sideMenu()->isOpen());
        QTRY_COMPARE(home()->menu()->loginName(), email);
        home()->sideMenu()->close();
        QTRY_VERIFY(!home()->sideMenu()->isOpen());
        // While the menu slides shut the screen is a picture; its rows come back when it has closed.
        QTRY_VERIFY(byName(home(), SelectLocation::kText));
    }

    // The line list: the first line in service is picked by its "选择". Its region as the home row names it.
    QString pickFirstLine() {
        if (!press(byName(home(), SelectLocation::kText))) {
            QTest::qFail("no line choice on the home screen", __FILE__, __LINE__);
            return {};
        }
        ServerListPage *list = nullptr;
        NORVEL_TRY_VERIFY_OR_RETURN(list = qobject_cast<ServerListPage *>(m_app->navigator()->top()), 5000);
        NORVEL_TRY_VERIFY_OR_RETURN(!list->lines().isEmpty(), 10000);
        const ServerEntity line = list->lines().first();
        QWidget *choose = nullptr;
        NORVEL_TRY_VERIFY_OR_RETURN(choose = chooseButton(list, line.name), 5000);
        press(choose);
        NORVEL_TRY_VERIFY_OR_RETURN(home() && home()->isVisible(), 5000);
        return line.name + QStringLiteral("-") + line.cipher;
    }

    // The mode sheet: `mode` is "智能代理" or "全局代理".
    void chooseMode(const QString &mode) {
        if (byName(home(), mode))
            return;
        const QString other =
            mode == QStringLiteral("全局代理") ? QStringLiteral("智能代理") : QStringLiteral("全局代理");
        QVERIFY(press(byName(home(), other)));
        QWidget *choice = nullptr;
        QTRY_VERIFY((choice = byName(m_window, mode)) && choice->window() != m_window);
        QVERIFY(press(choice));
        QTRY_VERIFY(byName(home(), mode));
    }

    void connect(const QString &region) {
        QWidget *button = power();
        QVERIFY(button);
        QCOMPARE(button->accessibleDescription(), QStringLiteral("未连接"));
        QVERIFY(press(button));
        QTRY_COMPARE_WITH_TIMEOUT(button->accessibleDescription(), QStringLiteral("已连接"), 30000);
        QTRY_VERIFY(byName(home(), QStringLiteral(" ") + region + QStringLiteral(" 加速中...")));
    }

    void disconnect() {
        QWidget *button = power();
        QVERIFY(button);
        QVERIFY(press(button));
        QTRY_COMPARE_WITH_TIMEOUT(button->accessibleDescription(), QStringLiteral("未连接"), 10000);
    }

    // Closing the window goes through the home screen's close confirm.
    void closeWithConfirm() {
        m_window->close();
        QTRY_VERIFY(dialog());
        QVERIFY(press(byName(dialog(), QStringLiteral("确定"))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 10000);
    }

private:
    static QWidget *chooseButton(ServerListPage *list, const QString &lineName) {
        for (auto *b : list->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("选择") && b->accessibleDescription() == lineName)
                return b;
        return nullptr;
    }

    AppWindow *m_window;
    MyApp *m_app;
};

#undef NORVEL_TRY_VERIFY_OR_RETURN
