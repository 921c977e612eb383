#pragma once

#include <QLabel>

// A plain-text label for texts from the service: it wraps at word boundaries and, where a word is wider than
// the label, inside the word, so that no text can widen the screen. Very long texts are cut for display.
// Screen readers read it as a label.
class WrapLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxShownChars = 10'000;

    explicit WrapLabel(QWidget *parent = nullptr);

    // Sets the text to show, cut after kMaxShownChars characters with "…".
    void setShownText(const QString &text);
    static QString capped(const QString &text, qsizetype maxChars = kMaxShownChars);
    // The height `text` takes in `font` when wrapped to `width` the way this label wraps.
    static int wrappedHeight(const QString &text, const QFont &font, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
    mutable QString m_cachedText;
};
