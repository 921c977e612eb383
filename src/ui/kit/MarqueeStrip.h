#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

class MarqueeSurface;
class QWindow;

// A 36-high notice strip: an icon on the left, an arrow on the right and a text that scrolls sideways
// without end. It is information only; clicks do nothing.
class MarqueeStrip : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeStrip(const QString &text, QWidget *parent = nullptr);
    ~MarqueeStrip() override;

    // Whether the text moves on a MarqueeSurface while the strip alone shows it: on X11, where that saves
    // a round trip to the display server per frame. Chosen from the platform at first use; tests may set it.
    static bool surfaceInUse();
    static void setSurfaceInUse(bool use) { s_surfaceInUse = use; }

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setIconName(const QString &name);
    void setColors(const QColor &background, const QColor &foreground);
    // Horizontal offset of the text in whole pixels, within one period of text and gap.
    int offset() const { return m_offset; }
    // True while the text moves: the strip is on screen and has a text.
    bool isScrolling() const { return m_ticker.isActive(); }
    // The native window the text moves on now, if any.
    const QWindow *surface() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isSeen() const;
    void startScrolling();
    void stopScrolling();
    int period() const;
    int frameStep() const;
    QRect textArea() const;
    const QPixmap &textPicture();
    // Copies of the text picture over `area`, the first one starting at x = `start`.
    void paintText(QPainter &painter, const QRect &area, int start);
    // The text area in the window's coordinates, while nothing clips it or lies over it; empty otherwise.
    QRect surfacePlace() const;
    bool showOnSurface();
    void dropSurface();

    QString m_text;
    QString m_icon = QStringLiteral("warning");
    QColor m_background;
    QColor m_foreground;
    QBasicTimer m_ticker;
    QElapsedTimer m_clock;
    // Time scrolled before the clock last started, so that a strip shown again goes on where it stopped.
    qint64 m_scrolledMs = 0;
    int m_offset = 0;
    int m_textWidth = 0;
    // One period of the text on the strip's colour, so that a frame is a copy rather than a text layout.
    QPixmap m_textPicture;
    QPointer<MarqueeSurface> m_surface;
    // The strip and the widgets it lies in, watched while a surface covers it: any of them moving takes the
    // surface away at once.
    QList<QPointer<QWidget>> m_watched;
    // Where the text area was at the last frame: a surface comes once the strip has stopped moving.
    QRect m_lastPlace;
    // The display could not move the text by a copy here; the strip paints its frames itself.
    bool m_surfaceRefused = false;

    static inline std::optional<bool> s_surfaceInUse;
};
