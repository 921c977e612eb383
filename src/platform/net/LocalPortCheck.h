#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

// Whether the core can listen on a local port, and when another program holds it, which one.
class LocalPortCheck {
public:
    struct Result {
        enum class Status {
            Free,
            // Another program listens there (or holds the address).
            Taken,
            // The system keeps the port for itself (Windows' excluded port ranges).
            Reserved,
        };
        Status status = Status::Free;
        // The program's name when the system says who listens; empty when it does not.
        QString owner;
        // For the log.
        QString detail;
    };
    using Done = std::function<void(const Result &result)>;

    virtual ~LocalPortCheck() = default;

    // Checks 127.0.0.1:`port`. The answer comes on a later turn, never once `context` is destroyed. A check
    // that cannot decide answers Free: the core's own start then tells.
    virtual void check(quint16 port, QObject *context, Done done) = 0;
    // Whether the core could listen on 127.0.0.1:`port` now, asked at once for a run of candidates: a
    // loopback bind, and on Windows also no listener on another address of the port.
    virtual bool canListen(quint16 port) const;

    static std::unique_ptr<LocalPortCheck> create();
};
