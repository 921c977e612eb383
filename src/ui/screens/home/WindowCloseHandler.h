#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AppWindow;
class MyHomePageState;
class QWidget;

// Turns a close request of the window, while the home screen is shown, into the confirm and the clean-up
// before the window goes. Lives as long as `home`. It subscribes to the window and switches prevent-close
// on when `home` is first shown (at once when it is already showing).
class WindowCloseHandler : public QObject {
    Q_OBJECT
public:
    static inline const QString kConfirmMessage = QStringLiteral("确认退出吗？");
    static inline const QString kCleaningOverlay = QStringLiteral("正在清理后台缓存...");
    static inline const QString kClearFailedToast = QStringLiteral("清除系统代理失败，请手动关闭系统代理");

    WindowCloseHandler(QWidget *home, MyHomePageState &state);
    ~WindowCloseHandler() override;

    void onWindowClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void subscribe();
    void cleanUpAndClose();
    void closeWindow(bool cleared);

    QWidget *m_home;
    QPointer<MyHomePageState> m_state;
    bool m_subscribed = false;
    // From "确定" until the window goes or the clean-up failed: further requests must not start a second one.
    bool m_cleaning = false;
    // The window told that the client is ending, for as long as the clean-up runs.
    QPointer<AppWindow> m_endingWindow;
};
