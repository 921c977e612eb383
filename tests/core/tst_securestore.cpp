/*
 * Checks SecureStore on two backends, one in memory and one on the keychain. Reads answer through
 * a callback from the event loop and writes give no answer, so readNow() and waitWritten() turn
 * the loop until the store has caught up. The main rule tested is that operations take effect in
 * the order of issue, even while the backend still owes an answer. The other tests cover a
 * vanished context, an unreachable keychain and values that outlast the store object.
 */
#include "core/store/KeychainStoreBackend.h"
#include "core/store/MemoryStoreBackend.h"
#include "core/store/SecureStore.h"

#include "LogCapture.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
using Value = std::optional<QString>;

// Turns the asynchronous read into a waiting one. The result is nested: the outer optional says
// whether an answer came, the inner one whether the key has a value.
Value readNow(SecureStore &store, const QString &key) {
    QObject context;
    std::optional<Value> result;
    store.read(key, &context, [&](Value value) { result = value; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 10'000);
    // A helper that returns a value cannot use QVERIFY, so a store that does not answer ends the
    // whole test program.
    if (!result)
        qFatal("store read never completed");
    return *result;
}

void waitWritten(SecureStore &store) {
    QObject context;
    bool written = false;
    store.whenWritten(&context, [&] { written = true; });
    (void)QTest::qWaitFor([&] { return written; }, 10'000);
    if (!written)
        qFatal("store writes never completed");
}

// Entries are kept under a service name of their own, apart from those stored under other names.
const QString kTestService = u"NorvelTest"_s;
} // namespace

// Writes are never awaited by the client, so the store's order is what makes a later read correct.
class TstSecureStore : public QObject {
    Q_OBJECT
private slots:
    void operationsCompleteInIssueOrder() {
        auto backend = std::make_unique<MemoryStoreBackend>();
        SecureStore store(std::move(backend));
        QObject context;
        QStringList seen;
        auto record = [&](const QString &label) {
            // Copies the label, because the returned callback runs after record() has ended, but
            // refers to the list, which lives as long as the test.
            return [&seen, label](Value value) { seen << label + u'=' + value.value_or(u"<none>"_s); };
        };
        store.read(u"k"_s, &context, record(u"r1"_s));
        store.write(u"k"_s, u"v1"_s);
        store.read(u"k"_s, &context, record(u"r2"_s));
        store.remove(u"k"_s);
        store.read(u"k"_s, &context, record(u"r3"_s));
        store.write(u"k"_s, u"v2"_s);
        store.read(u"k"_s, &context, record(u"r4"_s));
        QVERIFY(seen.isEmpty()); // never inside the call
        // Each read reflects just the writes issued before it: r2 sees "v1" although a removal and
        // a second write were already queued behind it.
        QTRY_COMPARE(seen, (QStringList{u"r1=<none>"_s, u"r2=v1"_s, u"r3=<none>"_s, u"r4=v2"_s}));
    }

    // The first read of a key asks the backend; a write issued while that answer is outstanding must not
    // be overtaken by it.
    void writeDuringOutstandingBackendRead() {
        auto backend = std::make_unique<MemoryStoreBackend>();
        // Taken before the pointer is moved. The object itself does not move, so the reference
        // stays valid while the store owns it.
        MemoryStoreBackend &memory = *backend;
        // Written straight to the backend, so the store knows nothing of the value and has to ask
        // for it on the first read.
        memory.write(u"k"_s, u"old"_s, [](const StoreBackend::Result &) {});
        SecureStore store(std::move(backend));
        QObject context;
        QStringList seen;
        store.read(u"k"_s, &context, [&](Value value) { seen << value.value_or(u"<none>"_s); });
        store.write(u"k"_s, u"new"_s);
        store.read(u"k"_s, &context, [&](Value value) { seen << value.value_or(u"<none>"_s); });
        // The first read still gets "old", since it was issued before the write; the second must
        // not be given that late answer.
        QTRY_COMPARE(seen, (QStringList{u"old"_s, u"new"_s}));
        waitWritten(store);
        QCOMPARE(memory.values().value(u"k"_s), u"new"_s);
    }

    void noAnswerAfterContextIsGone() {
        SecureStore store(std::make_unique<MemoryStoreBackend>());
        bool called = false;
        auto context = std::make_unique<QObject>();
        store.read(u"k"_s, context.get(), [&](Value) { called = true; });
        context.reset();
        waitWritten(store);
        // Keeps the event loop turning a little longer, so that a wrongly delivered answer would
        // have time to show.
        QTest::qWait(20);
        QVERIFY(!called);
    }

    void unreachableKeychainKeepsWorkingInMemory() {
        auto backend = std::make_unique<MemoryStoreBackend>();
        backend->setUnreachable(true);
        SecureStore store(std::move(backend));
        LogCapture capture;
        store.write(u"userToken"_s, u"tok-Secret-1"_s);
        store.write(u"password"_s, u"pw-Secret-2"_s);
        QCOMPARE(readNow(store, u"userToken"_s), Value(u"tok-Secret-1"_s));
        // A key that was not written reads as having no value, even with the backend out of reach;
        // it is not an error and does not hang.
        QCOMPARE(readNow(store, u"loginName"_s), Value());
        waitWritten(store);
        // Two writes and two reads add up to one log line: the failure is reported once, not per
        // operation, and without the values.
        QCOMPARE(capture.lines.size(), 1);
        QVERIFY(!capture.anyContains(u"tok-Secret-1"_s));
        QVERIFY(!capture.anyContains(u"pw-Secret-2"_s));
    }

    // The real keychain of the test session: values outlive the store object that wrote them.
    void valuesSurviveANewStoreOnTheKeychain() {
        LogCapture capture;
        {
            SecureStore store(std::make_unique<KeychainStoreBackend>(kTestService));
            store.write(u"userToken"_s, u"tok-Secret-3"_s);
            store.write(u"loginName"_s, u"a.b+c@x.com"_s);
            store.write(u"defRegion"_s, u"香港-HK"_s);
            store.remove(u"userToken"_s);
            store.write(u"password"_s, u"pw-Secret-4"_s);
            // Must finish before the block ends, because the store object is destroyed there.
            waitWritten(store);
        }
        {
            SecureStore store(std::make_unique<KeychainStoreBackend>(kTestService));
            // The token was written and then removed, so the removal has to have reached the
            // keychain too.
            QCOMPARE(readNow(store, u"userToken"_s), Value());
            QCOMPARE(readNow(store, u"loginName"_s), Value(u"a.b+c@x.com"_s));
            QCOMPARE(readNow(store, u"defRegion"_s), Value(u"香港-HK"_s));
            QCOMPARE(readNow(store, u"password"_s), Value(u"pw-Secret-4"_s));
            // Clears what is left so that the next run starts without these entries; the token is
            // already gone.
            for (const QString &key : {u"loginName"_s, u"defRegion"_s, u"password"_s})
                store.remove(key);
            waitWritten(store);
        }
        SecureStore store(std::make_unique<KeychainStoreBackend>(kTestService));
        QCOMPARE(readNow(store, u"loginName"_s), Value());
        // An empty log means that no keychain access reported a problem; otherwise the message
        // prints the captured lines.
        QVERIFY2(capture.lines.isEmpty(), qPrintable(capture.lines.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TstSecureStore)
#include "tst_securestore.moc"
