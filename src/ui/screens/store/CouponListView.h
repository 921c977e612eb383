#pragma once

#include <QAbstractScrollArea>
#include <QJsonArray>
#include <QMap>

class CouponCard;

// The scrolling list of coupon cards. Cards are built from their records only as they scroll into view
// and dropped when they leave it, so a list of thousands holds the visible cards and a small margin.
// Keyboard focus moving to a card scrolls it into view, which builds its neighbours, so Tab walks the
// whole list.
class CouponListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMarginCards = 1; // built beyond each edge of the view

    explicit CouponListView(QWidget *parent = nullptr);

    void setRecords(const QJsonArray &records);
    qsizetype count() const { return m_records.size(); }
    // The cards that exist now, by position in the list.
    const QMap<int, CouponCard *> &cards() const { return m_cards; }
    void ensureVisible(int index);

signals:
    void useRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    void layoutCards();
    CouponCard *buildCard(int index);
    void onFocusChanged(QWidget *now);

    QJsonArray m_records;
    QMap<int, CouponCard *> m_cards;
};
