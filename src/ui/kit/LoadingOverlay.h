#pragma once

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// The loading indicator and the toasts, drawn over every screen of its host. One indicator at a time: a
// toast replaces the loading indicator and the other way round. There is no counting of overlapping
// loads: the first dismiss() removes the indicator, whoever showed it, and also hides a toast.
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Kind { None, Loading, Info, Success, Error };

    explicit LoadingOverlay(QWidget *host);

    // While loading, the host takes no mouse or keyboard input.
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
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showToast(Kind kind, const QString &text);
    void present(Kind kind, const QString &text);
    QRectF bubbleRect() const;

    QWidget *m_host;
    Kind m_kind = Kind::None;
    QString m_text;
    QVariantAnimation m_fade;
    QVariantAnimation m_spin;
    QTimer m_toastTimer;
    QPointer<QWidget> m_focusBefore;
};
