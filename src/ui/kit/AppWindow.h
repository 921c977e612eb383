#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

// The main window. While prevent-close is on, a close request (the title-bar button, Alt+F4) does not
// close the window but is handed to the close listeners; destroyWindow() closes it regardless.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget *parent = nullptr);

    void setPreventClose(bool on) { m_preventClose = on; }
    bool isPreventClose() const { return m_preventClose; }

    // The listener is removed when `context` is destroyed or by removeCloseListener(context).
    void addCloseListener(QObject *context, std::function<void()> onCloseRequest);
    void removeCloseListener(QObject *context);

    // Closes the window even while prevent-close is on.
    void destroyWindow();

    // Shows the window (restoring it when minimised), raises and activates it.
    void bringToFront();

    static AppWindow *of(const QWidget *widget);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Listener {
        QPointer<QObject> context;
        std::function<void()> onCloseRequest;
    };
    QList<Listener> m_listeners;
    bool m_preventClose = false;
    bool m_destroying = false;
};
