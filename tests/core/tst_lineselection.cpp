/*
 * Checks that saveLineSelection() puts the chosen line into the store under three keys, and that
 * the new values are visible to whoever reads them afterwards. The function returns nothing to
 * wait for, so the tests rely on the store's ordering: whenWritten() reports when the writes are
 * through, and a read issued later is answered after them.
 */
#include "core/common/AppCommon.h"
#include "core/common/EventBus.h"
#include "core/common/GlobalConfig.h"
#include "core/lines/LineSelectEvent.h"
#include "core/lines/LineSelection.h"
#include "core/store/MemoryStoreBackend.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

class TstLineSelection : public QObject {
    Q_OBJECT
private slots:
    void init() { SecureStore::useMemoryBackendForTests(); }

    void storesTheThreeEntries_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("storedRegion");
        // Name and region share one entry, joined by a hyphen: "A" and "B" are stored as "A-B".
        QTest::newRow("id 7") << u"7"_s << u"A"_s << u"B"_s << u"A-B"_s;
        QTest::newRow("chinese names") << u"12"_s << u"香港"_s << u"HK 01"_s << u"香港-HK 01"_s;
    }
    void storesTheThreeEntries() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, region);
        QFETCH(QString, storedRegion);
        // Replaces the store set up by init() to get hold of the backend, so the entries can be
        // read without going through SecureStore.
        MemoryStoreBackend &backend = SecureStore::useMemoryBackendForTests();
        saveLineSelection(u"1.2.3.4"_s, id, name, region);
        QObject context;
        bool written = false;
        // Looking into the backend before this signal could find entries still missing.
        SecureStore::instance().whenWritten(&context, [&] { written = true; });
        QTRY_VERIFY(written);
        QCOMPARE(backend.values().value(StoreKeys::kDefLine), u"1.2.3.4"_s);
        QCOMPARE(backend.values().value(StoreKeys::kDefLineId), id);
        QCOMPARE(backend.values().value(StoreKeys::kDefRegion), storedRegion);
    }

    // The page writes and posts the event without waiting; a listener that reads the store on the event
    // must already see the new line, not the one before.
    void listenerOfTheEventSeesTheNewLine() {
        // Leaves an older id in place. A read that overtook the second save would deliver "1" and
        // fail the last check, where an empty store would tell less.
        saveLineSelection(u"old"_s, u"1"_s, u"A"_s, u"B"_s);
        QObject panel;
        std::optional<QString> seen;
        GlobalConfig::eventBus().on<LineSelectEvent>(&panel, [&](const LineSelectEvent &) {
            AppCommon::getStorage(StoreKeys::kDefLineId, &panel,
                                  [&](std::optional<QString> id) { seen = id; });
        });
        saveLineSelection(u"new"_s, u"2"_s, u"C"_s, u"D"_s);
        GlobalConfig::eventBus().fire(LineSelectEvent{});
        QTRY_VERIFY(seen);
        QCOMPARE(*seen, u"2"_s);
    }
};

QTEST_GUILESS_MAIN(TstLineSelection)
#include "tst_lineselection.moc"
