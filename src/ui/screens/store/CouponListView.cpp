/*
 * Scrolls through the coupons while holding card widgets only for the rows in view and a margin
 * around them. New records, scrolling and resizing all lead to layoutCards(), which drops the
 * cards outside the wanted rows, builds the missing ones and places the rest. Rows share one fixed
 * height, so a row's place follows from its index without a widget for it. Focus changes feed back
 * into scrolling, so that tabbing to a button brings its card into view.
 */
#include "ui/screens/store/CouponListView.h"

#include "ui/kit/Style.h"
#include "ui/screens/store/CouponCard.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>

#include <limits>

namespace {
constexpr int kScrollStep = 40;
}

CouponListView::CouponListView(QWidget *parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("couponListView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kScrollStep);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { onFocusChanged(now); });
}

// The old cards are deleted at once, so this must not be called from a signal of one of them.
void CouponListView::setRecords(const QJsonArray &records) {
    qDeleteAll(m_cards);
    m_cards.clear();
    m_records = records;
    // Changing the value or the range can already run layoutCards() through scrollContentsBy(), so
    // the old cards must be gone and the new records in place by now. The call at the end covers
    // the case in which the scroll bar did not move.
    verticalScrollBar()->setValue(0);
    updateRange();
    layoutCards();
}

// Scrolls no further than needed, and not at all for a card fully in view or an index outside the
// list. With a bottom of 900, a viewport 400 high and a scroll value of 300, the view ends at 700,
// so the value becomes 500.
void CouponListView::ensureVisible(int index) {
    if (index < 0 || index >= m_records.size())
        return;
    const int top = Style::kCouponListInsetY + index * CouponCard::kHeight;
    const int bottom = top + CouponCard::kHeight;
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

void CouponListView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    layoutCards();
}

// The distances are not needed: layoutCards() places cards from the absolute scroll value.
void CouponListView::scrollContentsBy(int, int) {
    layoutCards();
}

void CouponListView::updateRange() {
    // Counted in 64 bits, since many records times the card height could overflow an int, then
    // capped because QScrollBar takes an int. Content shorter than the viewport gives a range of
    // 0.
    const qint64 content =
        2 * qint64(Style::kCouponListInsetY) + m_records.size() * qint64(CouponCard::kHeight);
    const qint64 range = qMax<qint64>(0, content - viewport()->height());
    verticalScrollBar()->setRange(0, int(qMin<qint64>(range, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void CouponListView::layoutCards() {
    const int scroll = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int count = int(m_records.size());
    // 0 to -1 is the empty range: without records or height all cards are dropped and none is
    // built.
    int first = 0;
    int last = -1;
    if (count > 0 && height > 0) {
        // With cards 100 high, an inset of 10, a scroll value of 250 and a viewport of 300, the
        // rows are 240 / 100 = 2 to 540 / 100 = 5, before the margin is added and the ends are cut
        // to the list.
        first = qMax(0, (scroll - Style::kCouponListInsetY) / CouponCard::kHeight - kMarginCards);
        last = qMin(count - 1,
                    (scroll + height - Style::kCouponListInsetY) / CouponCard::kHeight + kMarginCards);
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it.key() < first || it.key() > last) {
            // Hiding the focused card would hand the focus to its neighbour, which scrolls back to it; the
            // list keeps the focus instead and stays where the user scrolled it.
            if (it.value()->isAncestorOf(QApplication::focusWidget()))
                setFocus(Qt::OtherFocusReason);
            // Later: the card may be the sender of the event being handled.
            it.value()->hide();
            it.value()->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    bool built = false;
    const int width = viewport()->width() - 2 * Style::kCouponListInsetX;
    for (int i = first; i <= last; ++i) {
        CouponCard *card = m_cards.value(i);
        if (!card) {
            card = buildCard(i);
            built = true;
        }
        card->setGeometry(Style::kCouponListInsetX,
                          Style::kCouponListInsetY + i * CouponCard::kHeight - scroll, width,
                          CouponCard::kHeight);
        // A child added to a parent already on screen stays hidden until it is shown explicitly.
        if (!card->isVisible())
            card->show();
    }
    if (built) {
        // Tab follows the list's order, not the order the cards happened to be built in.
        QPushButton *previous = nullptr;
        for (CouponCard *card : std::as_const(m_cards)) {
            if (previous)
                QWidget::setTabOrder(previous, card->useButton());
            previous = card->useButton();
        }
    }
}

CouponCard *CouponListView::buildCard(int index) {
    auto *card = new CouponCard(readCouponRecord(m_records.at(index)), viewport());
    // Lets onFocusChanged() get from a focused widget back to its row.
    card->setProperty("couponIndex", index);
    connect(card, &CouponCard::useRequested, this, &CouponListView::useRequested);
    m_cards.insert(index, card);
    return card;
}

// The signal covers the whole application, and the focus usually sits on the button inside a card,
// so the search climbs from there. The parent check leaves out cards of another list, and a null
// `now` ends the loop at once.
void CouponListView::onFocusChanged(QWidget *now) {
    for (QWidget *w = now; w && w != viewport(); w = w->parentWidget()) {
        if (auto *card = qobject_cast<CouponCard *>(w)) {
            if (card->parentWidget() == viewport())
                ensureVisible(card->property("couponIndex").toInt());
            return;
        }
    }
}
