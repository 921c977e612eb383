#pragma once

class QWidget;
class UrlOpener;

// The one way the client creates a payment order: it asks the service for an order of a goods id (1 to 3
// the packages, 4 a traffic reset) and hands the payment page's address to the browser.
class OrderHandOff {
public:
    static constexpr int kTrafficResetGoodsId = 4;

    OrderHandOff() = delete;

    // Answers arrive on `over`'s behalf: when it is gone, they are dropped. Dialogs open over it.
    static void start(QWidget *over, int goodsId);

    // The application's URL opener, installed by main (tests install a fake); not owned. Pass nullptr before
    // it is destroyed.
    static void install(UrlOpener *opener);
};
