#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Where the store's values persist. Every operation completes exactly once, on a later turn of the event
// loop, and never after the backend is destroyed.
class StoreBackend : public QObject {
    Q_OBJECT
public:
    enum class Status { Ok, NotFound, Unreachable };
    struct Result {
        Status status = Status::Ok;
        QString value;
        QString error;
    };
    using Done = std::function<void(const Result &)>;

    using QObject::QObject;

    virtual void read(const QString &key, Done done) = 0;
    virtual void write(const QString &key, const QString &value, Done done) = 0;
    virtual void remove(const QString &key, Done done) = 0;
};
