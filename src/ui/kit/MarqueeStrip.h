#pragma once

#include <QVariantAnimation>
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
    // Horizontal offset of the text in pixels; grows while the strip runs.
    qreal offset() const { return m_offset; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restart();
    int textWidth() const;

    QString m_text;
    QString m_icon = QStringLiteral("warning");
    QColor m_background;
    QColor m_foreground;
    QVariantAnimation m_anim;
    qreal m_offset = 0;
};
