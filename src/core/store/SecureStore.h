#pragma once

#include "core/store/StoreBackend.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQueue>

#include <functional>
#include <memory>
#include <optional>

class MemoryStoreBackend;

// The local store: text values per user, kept in the platform's secure store. Operations complete in the
// order they were issued, so a read sees every write issued before it even though writes are never awaited.
// Values read once are kept in memory, which is the truth for reads from then on; writes go through to the
// backend one at a time, in order. If the backend cannot be reached the run goes on in memory alone.
class SecureStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kServiceName = QStringLiteral("Norvel");

    explicit SecureStore(std::unique_ptr<StoreBackend> backend, QObject *parent = nullptr);
    ~SecureStore() override;

    // The application's store, on the keychain under kServiceName; created at first use.
    static SecureStore &instance();

    // Completes on a later turn with the value, or nullopt when the key is absent; never once `context`
    // is destroyed.
    void read(const QString &key, QObject *context, std::function<void(std::optional<QString>)> done);
    void write(const QString &key, const QString &value);
    void remove(const QString &key);
    // Runs `done` once every write and delete issued before has reached the backend.
    void whenWritten(QObject *context, std::function<void()> done);

    // Test hook: instance() starts over, empty, on an in-memory backend (returned, still owned by the store).
    static MemoryStoreBackend &useMemoryBackendForTests();
    // Test hook: instance() starts over on `backend`.
    static void useBackendForTests(std::unique_ptr<StoreBackend> backend);

private:
    struct Operation {
        enum class Kind { Read, Write, Remove, Barrier };
        Kind kind = Kind::Read;
        QString key;
        QString value;
        QPointer<QObject> context;
        std::function<void(std::optional<QString>)> readDone;
        std::function<void()> barrierDone;
    };

    void resetTo(std::unique_ptr<StoreBackend> backend);
    void enqueue(Operation operation);
    void scheduleProcessing();
    void process();
    void pumpWrites();
    void markUnreachable(const QString &error);

    std::unique_ptr<StoreBackend> m_backend;
    bool m_backendUsable = true;
    bool m_unreachableLogged = false;
    // Keys read or written in this run; an absent value is stored as nullopt.
    QHash<QString, std::optional<QString>> m_table;
    QQueue<Operation> m_operations;
    bool m_processingScheduled = false;
    bool m_waitingForRead = false;
    QQueue<Operation> m_writes;
    bool m_writing = false;
    // Answers of a backend that was replaced must not reach the new state.
    int m_generation = 0;
};
