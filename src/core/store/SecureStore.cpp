/*
 * Runs store operations through two queues. The calls read(), write(), remove() and whenWritten()
 * only append to m_operations; process() takes them in order on a later turn, applies writes and
 * removes to m_table at once and hands them to m_writes, from which pumpWrites() serves the
 * backend one at a time. A read is answered from m_table, and only a key unknown there goes to the
 * backend, holding back what is behind it. A generation number ties each answer to the backend
 * that was asked.
 */
#include "core/store/SecureStore.h"

#include "core/common/DebugLog.h"
#include "core/store/KeychainStoreBackend.h"
#include "core/store/MemoryStoreBackend.h"

namespace {
std::unique_ptr<SecureStore> &applicationStore() {
    static std::unique_ptr<SecureStore> store;
    return store;
}
} // namespace

SecureStore::SecureStore(std::unique_ptr<StoreBackend> backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend)) {}

SecureStore::~SecureStore() = default;

SecureStore &SecureStore::instance() {
    auto &store = applicationStore();
    if (!store)
        store = std::make_unique<SecureStore>(std::make_unique<KeychainStoreBackend>(kServiceName));
    return *store;
}

MemoryStoreBackend &SecureStore::useMemoryBackendForTests() {
    auto backend = std::make_unique<MemoryStoreBackend>();
    // The reference is taken before the pointer is moved away; it stays valid until the next reset
    // replaces the backend.
    MemoryStoreBackend &memory = *backend;
    useBackendForTests(std::move(backend));
    return memory;
}

void SecureStore::useBackendForTests(std::unique_ptr<StoreBackend> backend) {
    // The instance stays the same object, so reads already waiting in it still complete.
    instance().resetTo(std::move(backend));
}

void SecureStore::resetTo(std::unique_ptr<StoreBackend> backend) {
    // Raised first, so that an answer from the old backend no longer matches. m_operations is kept
    // and runs against the new backend, while the contents of m_table and m_writes are discarded.
    ++m_generation;
    m_backend = std::move(backend);
    m_backendUsable = true;
    m_unreachableLogged = false;
    m_table.clear();
    m_waitingForRead = false;
    m_writes.clear();
    m_writing = false;
    // A read that was waiting for the old backend is still at the head of m_operations, and this
    // makes the new backend be asked for it.
    scheduleProcessing();
}

void SecureStore::read(const QString &key, QObject *context,
                       std::function<void(std::optional<QString>)> done) {
    Operation operation;
    operation.kind = Operation::Kind::Read;
    operation.key = key;
    operation.context = context;
    operation.readDone = std::move(done);
    enqueue(std::move(operation));
}

void SecureStore::write(const QString &key, const QString &value) {
    Operation operation;
    operation.kind = Operation::Kind::Write;
    operation.key = key;
    operation.value = value;
    enqueue(std::move(operation));
}

void SecureStore::remove(const QString &key) {
    Operation operation;
    operation.kind = Operation::Kind::Remove;
    operation.key = key;
    enqueue(std::move(operation));
}

// The barrier passes through both queues like a write, so it runs only after the writes and
// removes issued before it have been dealt with.
void SecureStore::whenWritten(QObject *context, std::function<void()> done) {
    Operation operation;
    operation.kind = Operation::Kind::Barrier;
    operation.context = context;
    operation.barrierDone = std::move(done);
    enqueue(std::move(operation));
}

void SecureStore::enqueue(Operation operation) {
    m_operations.enqueue(std::move(operation));
    scheduleProcessing();
}

void SecureStore::scheduleProcessing() {
    // One queued call serves all operations issued in the same turn. Since it is queued, a caller
    // never gets its answer from inside its own read().
    if (m_processingScheduled)
        return;
    m_processingScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before process(), so an operation added by a callback can schedule a new
            // turn.
            m_processingScheduled = false;
            process();
        },
        Qt::QueuedConnection);
}

void SecureStore::process() {
    while (!m_operations.isEmpty() && !m_waitingForRead) {
        Operation &head = m_operations.head();
        switch (head.kind) {
        case Operation::Kind::Write:
            // The table is changed before dequeue(), because head refers to the element that
            // dequeue() takes out.
            m_table.insert(head.key, head.value);
            m_writes.enqueue(m_operations.dequeue());
            pumpWrites();
            break;
        case Operation::Kind::Remove:
            // A stored nullopt marks the key as known to be absent, so later reads do not ask the
            // backend again.
            m_table.insert(head.key, std::nullopt);
            m_writes.enqueue(m_operations.dequeue());
            pumpWrites();
            break;
        case Operation::Kind::Barrier:
            m_writes.enqueue(m_operations.dequeue());
            pumpWrites();
            break;
        case Operation::Kind::Read: {
            const auto known = m_table.constFind(head.key);
            if (known == m_table.cend() && m_backendUsable) {
                // The first read of a key in this run asks the backend; everything behind it waits, so
                // nothing issued later can overtake it.
                m_waitingForRead = true;
                const QString key = head.key;
                m_backend->read(key,
                                [this, key, generation = m_generation](const StoreBackend::Result &result) {
                                    if (generation != m_generation)
                                        return;
                                    if (result.status == StoreBackend::Status::Unreachable)
                                        markUnreachable(result.error);
                                    m_table.insert(key, result.status == StoreBackend::Status::Ok
                                                            ? std::optional(result.value)
                                                            : std::nullopt);
                                    m_waitingForRead = false;
                                    // The read was left at the head of the queue; its key is now
                                    // in the table, so this pass answers it and goes on with what
                                    // waited behind it.
                                    process();
                                });
                return;
            }
            // An unknown key gets here only when the backend is unusable, and then reads as
            // absent.
            const std::optional<QString> value = known == m_table.cend() ? std::nullopt : *known;
            // Taken out before its callback runs, so that process() entered again from within the
            // callback cannot answer it twice.
            const Operation done = m_operations.dequeue();
            if (done.context && done.readDone)
                done.readDone(value);
            break;
        }
        }
    }
}

// With two writes and a barrier queued, the first write is sent and m_writing ends the loop; its
// answer sends the second, and the answer to that one lets the barrier run.
void SecureStore::pumpWrites() {
    while (!m_writing && !m_writes.isEmpty()) {
        const Operation operation = m_writes.dequeue();
        if (operation.kind == Operation::Kind::Barrier) {
            if (operation.context && operation.barrierDone)
                operation.barrierDone();
            continue;
        }
        // The value is already in m_table, so the write is dropped here and a barrier behind it
        // still runs.
        if (!m_backendUsable)
            continue;
        m_writing = true;
        auto finished = [this, generation = m_generation](const StoreBackend::Result &result) {
            // A late answer from a replaced backend would otherwise clear m_writing while the new
            // backend is still busy with a write.
            if (generation != m_generation)
                return;
            if (result.status == StoreBackend::Status::Unreachable)
                markUnreachable(result.error);
            m_writing = false;
            pumpWrites();
        };
        if (operation.kind == Operation::Kind::Write)
            m_backend->write(operation.key, operation.value, finished);
        else
            m_backend->remove(operation.key, finished);
    }
}

void SecureStore::markUnreachable(const QString &error) {
    // One unreachable answer is enough to stop using the backend until resetTo(); the log line is
    // written once in that time.
    m_backendUsable = false;
    if (m_unreachableLogged)
        return;
    m_unreachableLogged = true;
    DebugLog::write(QStringLiteral("本地安全存储不可用，本次运行的数据只保存在内存中：") + error);
}
