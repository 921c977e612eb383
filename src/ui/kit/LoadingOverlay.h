#pragma once

#include "ui/kit/KitAnimation.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class WindowPicture;

// The loading indicator and the toasts of a host's window, drawn over every screen and over every dialog
// or sheet of that window. One indicator at a time: a toast replaces the loading indicator and the other
// way round. There is no counting of overlapping loads: the first dismiss() removes the indicator, whoever
// showed it, and also hides a toast.
//
// Dialogs and sheets are windows of their own over the main window, so the overlay is one too: a frameless
// tool window that follows the host's window. It covers the whole window while loading and only the bubble
// for a toast, so that a toast never takes input meant for what lies below.
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Kind { None, Loading, Info, Success, Error };

    explicit LoadingOverlay(QWidget *host);
    ~LoadingOverlay() override;

    // While loading, the host's window and its dialogs and sheets take no mouse or keyboard input.
    void showLoading(const QString &text);
    void showInfo(const QString &text) { showToast(Kind::Info, text); }
    void showSuccess(const QString &text) { showToast(Kind::Success, text); }
    void showError(const QString &text) { showToast(Kind::Error, text); }
    void dismiss();

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_kind == Kind::Loading; }
    QString text() const { return m_text; }

    static LoadingOverlay *of(const QWidget *widget);

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showToast(Kind kind, const QString &text);
    void present(Kind kind, const QString &text);
    void attachToWindow();
    void followWindow();
    void setBlocking(bool on);
    bool isOfWindow(const QObject *receiver, const QEvent *event) const;
    QRect windowArea() const;
    QRectF bubbleRect(const QSize &area) const;

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_window;
    WindowPicture *m_picture = nullptr;
    Kind m_kind = Kind::None;
    QString m_text;
    bool m_blocking = false;
    KitAnimation m_fade;
    KitAnimation m_spin;
    QTimer m_toastTimer;
};
