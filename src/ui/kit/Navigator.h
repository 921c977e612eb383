#pragma once

#include "ui/kit/KitAnimation.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

// The stack of screens of the window. Only the top screen is shown; a screen below it keeps its state.
// The navigator owns its screens and deletes a screen when it leaves the stack.
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum class Transition { None, Scale };
    using ScreenFactory = std::function<QWidget *()>;

    // The application registers its screens by route name at start; a screen asks for another by name and
    // never reaches up into the application. Each open builds a new screen.
    static void registerRoute(const QString &name, ScreenFactory factory);
    static QWidget *buildRoute(const QString &name);
    // The route of the home screen, which going back cannot leave.
    static inline const QString kHomeRoute = QStringLiteral("/");

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    void push(QWidget *screen, Transition transition = Transition::None);
    // The current top screen is deleted; the one below it stays.
    void replace(QWidget *screen, Transition transition = Transition::None);
    // Every screen is deleted; `screen` is then the only one.
    void replaceAll(QWidget *screen, Transition transition = Transition::None);
    // Closes the top screen; the last screen is never closed.
    void pop();

    // Builds a new screen for `route` every time. An unknown route is logged and nothing changes.
    bool pushNamed(const QString &route);
    bool popAndPushNamed(const QString &route);
    // Every screen goes and a new one for `route` is the only one.
    bool replaceAllNamed(const QString &route, Transition transition = Transition::None);
    // Replaces every screen with a new home screen.
    bool showHome();

    // A back request (Escape, the mouse back button, the Back key) closes the top screen unless its guard
    // answers false.
    void setBackGuard(QWidget *screen, std::function<bool()> allowBack);
    bool requestBack();

    QWidget *top() const;
    QList<QWidget *> screens() const;
    int depth() const { return static_cast<int>(m_stack.size()); }

    static Navigator *of(const QWidget *widget);

signals:
    void topChanged(QWidget *top);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void adopt(QWidget *screen);
    void showTop(Transition transition);
    QWidget *buildLoggedRoute(const QString &route);
    static bool refusesHome(const QString &route);

    QList<QPointer<QWidget>> m_stack;
    QHash<QWidget *, std::function<bool()>> m_guards;
    KitAnimation m_transition;
    QPixmap m_transitionPicture;
};
