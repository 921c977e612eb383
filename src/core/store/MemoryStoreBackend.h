#pragma once

#include "core/store/StoreBackend.h"

#include <QHash>

// A backend that keeps values in this process only: the tests' store, and a stand-in for a keychain that
// cannot be reached (setUnreachable).
class MemoryStoreBackend : public StoreBackend {
    Q_OBJECT
public:
    using StoreBackend::StoreBackend;

    void read(const QString &key, Done done) override;
    void write(const QString &key, const QString &value, Done done) override;
    void remove(const QString &key, Done done) override;

    void setUnreachable(bool unreachable) { m_unreachable = unreachable; }
    const QHash<QString, QString> &values() const { return m_values; }

private:
    void complete(Done done, Result result);

    QHash<QString, QString> m_values;
    bool m_unreachable = false;
};
