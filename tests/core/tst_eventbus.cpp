/*
 * Checks that events are delivered by type, on a later turn of the event loop, to those who were
 * listening when the event was fired. Each test fires first and then lets the loop run, so what
 * happens in between, such as a new listener, a cancel or a destroyed context, decides who is
 * called.
 */
#include "core/common/EventBus.h"

#include <QtTest>

#include <memory>

namespace {
struct Ping {
    int n = 0;
};
struct Pong {};
} // namespace

class TstEventBus : public QObject {
    Q_OBJECT
private slots:
    void deliveredLaterOnlyToItsType() {
        EventBus bus;
        QObject context;
        QList<int> pings;
        int pongs = 0;
        bus.on<Ping>(&context, [&](const Ping &ping) { pings << ping.n; });
        bus.on<Pong>(&context, [&](const Pong &) { ++pongs; });
        bus.fire(Ping{1});
        bus.fire(Ping{2});
        QVERIFY(pings.isEmpty()); // never inside fire()
        // Both events arrive in the order they were fired; neither replaces the other.
        QTRY_COMPARE(pings, (QList<int>{1, 2}));
        QCOMPARE(pongs, 0);
    }

    void noReplayToLaterListeners() {
        EventBus bus;
        QObject context;
        int early = 0;
        int late = 0;
        bus.fire(Ping{}); // nobody listens: lost
        bus.on<Ping>(&context, [&](const Ping &) { ++early; });
        bus.fire(Ping{});
        bus.on<Ping>(&context, [&](const Ping &) { ++late; }); // after the fire, before delivery
        // One and not two: the event fired before this listener registered is not kept for it.
        QTRY_COMPARE(early, 1);
        QTest::qWait(20);
        QCOMPARE(late, 0);
    }

    void nothingAfterCancelOrContextGone() {
        EventBus bus;
        QObject kept;
        auto gone = std::make_unique<QObject>();
        int cancelledCalls = 0;
        int goneCalls = 0;
        int keptCalls = 0;
        EventSubscription subscription = bus.on<Ping>(&kept, [&](const Ping &) { ++cancelledCalls; });
        bus.on<Ping>(gone.get(), [&](const Ping &) { ++goneCalls; });
        // Shares its context with the cancelled listener, so cancelling must end that one
        // subscription and not everything tied to the context.
        bus.on<Ping>(&kept, [&](const Ping &) { ++keptCalls; });
        bus.fire(Ping{});
        // The event is already on its way here; cancelling and destroying the context must still
        // stop its delivery.
        subscription.cancel();
        gone.reset();
        // The remaining listener's call shows that delivery has taken place, which gives the zero
        // counts below their meaning.
        QTRY_COMPARE(keptCalls, 1);
        QVERIFY(!subscription.isActive());
        QCOMPARE(cancelledCalls, 0);
        QCOMPARE(goneCalls, 0);
    }
};

QTEST_GUILESS_MAIN(TstEventBus)
#include "tst_eventbus.moc"
