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

    // From the start of the clean-up before the window goes (and for good once it has closed): the client
    // is on its way out, and a later launch must wait for it rather than ask it to come forward.
    void setEnding(bool ending) { m_ending = ending; }
    bool isEnding() const { return m_ending || m_closed; }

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
    bool m_ending = false;
    bool m_closed = false;
};
