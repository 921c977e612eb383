/*
 * Turns each store call into one QtKeychain job and translates the job's outcome into a
 * StoreBackend result. A job is created, given its key and any value, connected and then started,
 * and the answer comes from its finished signal. The backend is the receiver of that signal, so a
 * job that ends after the backend is destroyed answers nobody.
 */
#include "core/store/KeychainStoreBackend.h"

#include <qt6keychain/keychain.h>

namespace {
StoreBackend::Result resultOf(const QKeychain::Job &job) {
    StoreBackend::Result result;
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = StoreBackend::Status::Ok;
        break;
    case QKeychain::EntryNotFound:
        result.status = StoreBackend::Status::NotFound;
        break;
    // Any other error, a refused access as much as a missing service, counts as Unreachable and
    // carries the job's own text.
    default:
        result.status = StoreBackend::Status::Unreachable;
        result.error = job.errorString();
        break;
    }
    return result;
}

template <class JobType> JobType *newJob(const QString &service, const QString &key) {
    auto *job = new JobType(service);
    // The job deletes itself after finished, so the handlers may read it but must not keep or
    // delete it.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}
} // namespace

KeychainStoreBackend::KeychainStoreBackend(const QString &service, QObject *parent)
    : StoreBackend(parent), m_service(service) {}

void KeychainStoreBackend::read(const QString &key, Done done) {
    auto *job = newJob<QKeychain::ReadPasswordJob>(m_service, key);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        Result result = resultOf(*job);
        // The text is taken only on success; otherwise value stays empty and the status tells why.
        if (result.status == Status::Ok)
            result.value = job->textData();
        done(result);
    });
    job->start();
}

void KeychainStoreBackend::write(const QString &key, const QString &value, Done done) {
    auto *job = newJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] { done(resultOf(*job)); });
    job->start();
}

void KeychainStoreBackend::remove(const QString &key, Done done) {
    auto *job = newJob<QKeychain::DeletePasswordJob>(m_service, key);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        Result result = resultOf(*job);
        // Deleting what is not there leaves the store as the caller wanted it.
        if (result.status == Status::NotFound)
            result.status = Status::Ok;
        done(result);
    });
    job->start();
}
