/*
 * Measures and paints plain text with the same line breaking, so that the height promised to the
 * layout is the height the painting needs. setShownText() caps the text, heightForWidth() measures
 * it through wrappedHeight() and caches the result, and paintEvent() lays the text out again
 * instead of using QLabel's painting. A change to wrapping or line breaks must reach both paths.
 */
#include "ui/kit/WrapLabel.h"

#include <QPainter>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kPreferredWidth = 400;

QTextOption wrapOption(Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// A text layout breaks lines only at Unicode line separators, not at the newlines the service writes.
QString withLineSeparators(QString text) {
    // The pair goes first: otherwise "\r\n" would become two separators and add an empty line.
    text.replace(u"\r\n"_s, QString(QChar::LineSeparator));
    text.replace(u'\n', QChar::LineSeparator);
    return text.replace(u'\r', QChar::LineSeparator);
}

// Lays `layout` out to `width` and returns its height.
qreal layOut(QTextLayout &layout, int width) {
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}
} // namespace

WrapLabel::WrapLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString WrapLabel::capped(const QString &text, qsizetype maxChars) {
    if (text.size() <= maxChars)
        return text;
    qsizetype cut = maxChars;
    // With a cap of 10 and an emoji in places 9 and 10, counted from 0, the cut moves to 9 and
    // drops the emoji whole.
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never split a character in two
    return text.left(cut) + u"…"_s;
}

int WrapLabel::wrappedHeight(const QString &text, const QFont &font, int width) {
    QTextLayout layout(withLineSeparators(text), font);
    layout.setTextOption(wrapOption(Qt::AlignLeft));
    // At least 1 wide, for a label not yet given a size; rounded up so that a fraction of the last
    // line is not cut off.
    return qCeil(layOut(layout, qMax(1, width)));
}

void WrapLabel::setShownText(const QString &text) {
    setText(capped(text));
    updateGeometry();
}

int WrapLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int inner = qMax(1, width - m.left() - m.right());
    if (inner != m_cachedWidth || text() != m_cachedText) {
        m_cachedWidth = inner;
        m_cachedText = text();
        // An empty label still keeps the height of one line.
        m_cachedHeight = text().isEmpty() ? fontMetrics().height() : wrappedHeight(text(), font(), inner);
    }
    return m_cachedHeight + m.top() + m.bottom();
}

QSize WrapLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    // Measuring at most 200 characters bounds the work for long texts; the width is capped below
    // anyway.
    const int natural = fontMetrics().horizontalAdvance(text().left(200)) + m.left() + m.right() + 1;
    const int width = qMin(natural, kPreferredWidth);
    return {width, heightForWidth(width)};
}

QSize WrapLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    // One average character is enough, as words may break anywhere.
    return {fontMetrics().averageCharWidth() + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

void WrapLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect r = contentsRect();
    QTextLayout layout(withLineSeparators(text()), font());
    layout.setTextOption(wrapOption(alignment()));
    layOut(layout, r.width());
    p.setPen(palette().color(foregroundRole()));
    const qreal top = (alignment() & Qt::AlignVCenter)
                          ? r.top() + (r.height() - layout.boundingRect().height()) / 2
                          : r.top();
    layout.draw(&p, QPointF(r.left(), top));
}
