#pragma once

#include "ui/kit/KitAnimation.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QFrame;
class WindowPicture;

// The common ground of dialogs and sheets: a frameless, window-modal layer over the whole client area of
// the window it belongs to, with a dimmed backdrop and one panel. It opens with open() and closes with an
// animation; finished() is emitted once the layer is hidden, so a caller's action runs after the close.
// The layer deletes itself after closing. When the widget it was opened over is destroyed, the layer closes
// and the caller's actions are dropped: nobody is left to act on.
class ModalLayer : public QDialog {
    Q_OBJECT
public:
    explicit ModalLayer(QWidget *over);

    // Shows the layer without blocking (QDialog::open()) and plays the opening animation.
    void openLayer();
    void done(int result) override;

    QFrame *panel() const { return m_panel; }
    qreal progress() const { return m_progress; }

    // Test hook: the next layer that opens answers itself with `answer` once it is shown, exactly as if the
    // user had chosen it (QDialog::Accepted or Rejected for dialogs, a position or -1 for action sheets).
    static void presetNextAnswer(int answer);

protected:
    // Places the panel for an opening progress between 0 (closed) and 1 (open).
    virtual void layoutPanel(qreal progress) = 0;
    // Carries out a preset answer.
    virtual void answer(int value);

    // True once the widget the layer was opened over is gone; subclasses then run none of their callbacks.
    bool callerGone() const { return m_hadOver && !m_over; }

    bool dismissOnBackdrop = false;
    int openMs;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followWindow();
    void setProgress(qreal value);

    QPointer<QWidget> m_over;
    bool m_hadOver;
    QWidget *m_window;
    QFrame *m_panel;
    WindowPicture *m_picture = nullptr;
    KitAnimation m_anim;
    qreal m_progress = 0;
    bool m_closing = false;
    int m_result = Rejected;
    static std::optional<int> s_preset;
};
