#pragma once

#include "ui/kit/Pressable.h"
#include "ui/screens/store/PackageRecord.h"

class ElidedLabel;
class QLabel;

// One package of the package sheet: name, "¥" and amount, and the description badge. A card without a
// package is blank and disabled, so it can never be selected.
class PackageCard : public Pressable {
    Q_OBJECT
public:
    PackageCard(int position, QWidget *parent = nullptr);

    // nullopt: no package (before the list arrives, or the list is shorter than the card's position).
    void setPackage(const std::optional<PackageRecord> &record, bool listLoaded);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_position;
    bool m_selected = false;
    bool m_missing = false; // the list arrived without a package for this card
    ElidedLabel *m_name;
    QLabel *m_currency;
    ElidedLabel *m_amount;
    ElidedLabel *m_badge;
};
