#include "platform/net/LocalPortCheck.h"

#include "platform/net/win32/LoopbackPort.h"

#include <QMetaObject>
#include <QObject>

namespace {
// Through win32/LoopbackPort: the test bind and the TCP table tell a port the system reserved from one a
// program holds, and name the program.
class LocalPortCheckWindows : public LocalPortCheck {
public:
    void check(quint16 port, QObject *context, Done done) override {
        // Queued, so done runs from the event loop of context's thread and not before check()
        // returns. The probe runs on that thread too, and Qt drops the call if context is
        // destroyed first.
        QMetaObject::invokeMethod(
            context,
            [port, done = std::move(done)] {
                const LoopbackPort::Check found = LoopbackPort::check(port);
                Result result;
                // Free and Unknown both leave status at the default of Result.
                if (found.state == LoopbackPort::State::Taken)
                    result.status = Result::Status::Taken;
                else if (found.state == LoopbackPort::State::Reserved)
                    result.status = Result::Status::Reserved;
                result.owner = QString::fromStdWString(found.ownerImage);
                // The bind error goes first because listed can be set beside it. The second text
                // is for a bind that succeeded next to a listener on, say, 0.0.0.0.
                if (found.bindError != 0)
                    result.detail = QStringLiteral("127.0.0.1:%1 cannot be bound: Winsock error %2")
                                        .arg(port)
                                        .arg(found.bindError);
                else if (found.listed)
                    result.detail =
                        QStringLiteral("a program listens on port %1 of another address").arg(port);
                if (done)
                    done(result);
            },
            Qt::QueuedConnection);
    }

    bool canListen(quint16 port) const override {
        // Unknown counts as no, so a port that could not be probed is not reported as usable.
        return LoopbackPort::check(port).state == LoopbackPort::State::Free;
    }
};
} // namespace

std::unique_ptr<LocalPortCheck> LocalPortCheck::create() {
    return std::make_unique<LocalPortCheckWindows>();
}
