#pragma once

#include "core/store/StoreBackend.h"

// The platform's secure store (Credential Manager, Secret Service) through QtKeychain. Never falls back to
// a plaintext file.
class KeychainStoreBackend : public StoreBackend {
    Q_OBJECT
public:
    explicit KeychainStoreBackend(const QString &service, QObject *parent = nullptr);

    void read(const QString &key, Done done) override;
    void write(const QString &key, const QString &value, Done done) override;
    void remove(const QString &key, Done done) override;

private:
    QString m_service;
};
