/*
 * Keeps values in a hash and answers through a zero timer, so callers meet the same later-turn
 * completion as with a real keychain. While the backend is set unreachable the hash is left
 * untouched.
 */
#include "core/store/MemoryStoreBackend.h"

#include <QTimer>

void MemoryStoreBackend::complete(Done done, Result result) {
    // Replaces whatever the caller prepared, including the NotFound of read(). The flag is checked
    // at the call, so changing it later leaves queued answers as they are.
    if (m_unreachable)
        result = {Status::Unreachable, {}, QStringLiteral("memory backend set unreachable")};
    QTimer::singleShot(0, this, [done = std::move(done), result] { done(result); });
}

void MemoryStoreBackend::read(const QString &key, Done done) {
    const auto found = m_values.constFind(key);
    if (m_unreachable || found == m_values.cend())
        complete(std::move(done), {Status::NotFound, {}, {}});
    else
        complete(std::move(done), {Status::Ok, *found, {}});
}

void MemoryStoreBackend::write(const QString &key, const QString &value, Done done) {
    if (!m_unreachable)
        m_values.insert(key, value);
    complete(std::move(done), {});
}

void MemoryStoreBackend::remove(const QString &key, Done done) {
    if (!m_unreachable)
        m_values.remove(key);
    complete(std::move(done), {});
}
