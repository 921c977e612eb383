/*
 * Turns two handles from the command line into one ended signal. create() passes both texts to
 * Win32Guard::adopt and builds the watcher on the handles it gives back; a notifier on each then
 * leads to end(), where the first to fire decides the result.
 */
#include "platform/session/GuardedClient.h"

#include "platform/session/win32/Win32Guard.h"

#include <QWinEventNotifier>

namespace {
class HandleGuardedClient : public GuardedClient {
public:
    HandleGuardedClient(void *process, void *event) : m_process(process, this), m_event(event, this) {
        connect(&m_event, &QWinEventNotifier::activated, this, [this] { end(End::Done); });
        // The client may have let go right before it ended.
        connect(&m_process, &QWinEventNotifier::activated, this,
                [this, event] { end(Win32Guard::isSet(event) ? End::Done : End::Died); });
    }

private:
    void end(End how) {
        // Both handles can be signalled together when the client lets go and exits at once; the
        // flag keeps ended to a single emission.
        if (m_ended)
            return;
        m_ended = true;
        m_process.setEnabled(false);
        m_event.setEnabled(false);
        emit ended(how);
    }

    QWinEventNotifier m_process;
    QWinEventNotifier m_event;
    bool m_ended = false;
};
} // namespace

std::unique_ptr<GuardedClient> GuardedClient::create(const QStringList &arguments, QString &error) {
    void *process = nullptr;
    void *event = nullptr;
    std::wstring why = L"no handles from a client on the command line";
    // Three arguments are the option and two handle texts; with another count adopt is not called
    // and the preset text becomes the error.
    if (arguments.size() != 3 || !Win32Guard::adopt(arguments.at(1).toStdWString(),
                                                    arguments.at(2).toStdWString(), process, event, why)) {
        error = QString::fromStdWString(why);
        return nullptr;
    }
    return std::make_unique<HandleGuardedClient>(process, event);
}
