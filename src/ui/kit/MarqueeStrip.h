#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

// A 36-high notice strip: an icon on the left, an arrow on the right and a text that scrolls sideways
// without end. It is information only; clicks do nothing.
class MarqueeStrip : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeStrip(const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setIconName(const QString &name);
    void setColors(const QColor &background, const QColor &foreground);
    // Horizontal offset of the text in whole pixels, within one period of text and gap.
    int offset() const { return m_offset; }
    // True while the text moves: the strip is on screen and has a text.
    bool isScrolling() const { return m_ticker.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    bool isSeen() const;
    void startScrolling();
    void stopScrolling();
    int period() const;
    int frameStep() const;
    QRect textArea() const;
    const QPixmap &textPicture();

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
};
