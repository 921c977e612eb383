#pragma once

#include <QWidget>

class LoadingOverlay;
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

signals:
    // Once, when the splash screen is on the screen (or after kFinishStartAtLatestMs): what the first
    // frame did not need loads now.
    void firstFrameShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kFinishStartAtLatestMs = 3000;

    void finishStart();

    Navigator *m_navigator;
    LoadingOverlay *m_overlay;
    bool m_started = false;
};
