#pragma once

#include "ui/screens/store/PackageRecord.h"

#include <QList>
#include <QWidget>

class PackageCard;
class QPushButton;

// The package purchase page, always shown in the package sheet: the first three packages of the service
// as cards, and the buy button that orders the selected one.
class VPNPackagePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardCount = 3;

    explicit VPNPackagePage(QWidget *parent = nullptr);

    // Opens the package sheet (440 high, from the bottom) over the screen that holds `from`, with a fresh
    // page on its first package.
    static void openSheet(QWidget *from);

    void initGoods();
    void selectCard(int index);
    void buy();

    int selectedIndex() const { return m_selectedIndex; }
    QString payAmount() const { return m_payAmount; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    int m_selectedIndex = 0;
    QString m_payAmount = QStringLiteral("10");
    QList<PackageRecord> m_goods; // the first three of the list as received
    bool m_loaded = false;
    bool m_started = false;
    QList<PackageCard *> m_cards;
    QPushButton *m_buyButton;
};
