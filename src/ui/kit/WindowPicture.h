#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <optional>

class QPainter;
class QWidget;

// What lies under a layer over the window (a dialog, a sheet, the loading indicator), as a picture the layer
// paints itself. An X11 desktop without a compositing manager shows the see-through parts of a window black,
// and Qt cannot tell whether one runs; there the layers are opaque and paint this picture under their dim.
// Layers stack: a dialog opened over a sheet shows the sheet, which already shows the window.
class WindowPicture : public QObject {
    Q_OBJECT
public:
    // Whether layers paint a picture instead of being translucent. Chosen from the desktop at first use;
    // tests may set it.
    static bool inUse();
    static void setInUse(bool use) { s_inUse = use; }
    // Whether a layer over `window` shows a picture of it now: what changes in the window reaches the
    // screen through that picture only.
    static bool isLayerOver(const QWidget *window);

    // `layer` is the top-level window that paints the picture; it is repainted whenever the picture changes.
    explicit WindowPicture(QWidget *layer);
    ~WindowPicture() override;

    void setWindow(QWidget *window);
    // A layer that stacks (a dialog or sheet) is on top from now on, until it leaves; layers opened later
    // show it.
    void stackOnTop();
    void leaveStack();

    // Draws the picture where the window lies relative to the layer.
    void paint(QPainter &painter) const;
    bool holdsPicture() const { return !m_picture.isNull(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A repaint under the layer costs a grab of the whole window; several in a row make one.
    static constexpr int kRefreshMs = 100;

    QWidget *source() const;
    void refresh();
    void dropPicture();
    static void refreshAll();

    QPointer<QWidget> m_layer;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_source;
    QPixmap m_picture;
    QTimer m_refresh;
    quint64 m_stackedAt = 0; // 0: not in the stack

    static inline std::optional<bool> s_inUse;
    static inline QList<WindowPicture *> s_all;
    static inline quint64 s_stackCounter = 0;
};
