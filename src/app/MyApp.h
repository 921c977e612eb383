#pragma once

#include <QWidget>

class LoadingOverlay;
class MyHomePage;
class MyHomePageState;
class Navigator;

// The root of the user interface inside the main window: the navigator with its named routes, the
// loading overlay over every screen, the splash screen and then the home screen, or the login screen while
// no session is stored.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr, int splashMs = -1);

    Navigator *navigator() const { return m_navigator; }
    LoadingOverlay *overlay() const { return m_overlay; }

    static MyApp *of(const QWidget *widget);

    // Replaces every screen with a new home screen that going back cannot leave.
    void showHome();
    // After the splash: the home screen with a stored session, else the login screen.
    void showFirstScreen();
    // For a start that nobody watches (into the tray): the first screen comes at once, and the splash does
    // not bring it a second time when the window is opened later.
    void skipSplash();

    // The home screen in the stack (also under other screens), and its connection; nullptr while there is
    // none.
    MyHomePage *home() const;
    MyHomePageState *homeState() const;

signals:
    // Once, when the splash screen is on the screen (or after kFinishStartAtLatestMs): what the first
    // frame did not need loads now.
    void firstFrameShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kFinishStartAtLatestMs = 3000;

    void finishStart();
    void leaveSplash();

    Navigator *m_navigator;
    LoadingOverlay *m_overlay;
    bool m_started = false;
    bool m_leftSplash = false;
};
