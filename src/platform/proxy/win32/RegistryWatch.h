#pragma once

// A change notification on the user's Internet Settings key and its subkeys (the per-connection settings
// live in one). Standard library only in this header.

#include <string>

namespace RegistryWatch {

class Watch {
public:
    Watch() = default;
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // Opens the key and an event for it; on failure returns false and fills `error`.
    bool open(std::wstring &error);
    // Asks for one notification: the event is signalled at the next change of a value or a subkey. Call
    // again after each notification.
    bool arm(std::wstring &error);
    // The event handle (a HANDLE), for a waiter; null before open().
    void *event() const { return m_event; }
    void close();

private:
    void *m_key = nullptr;
    void *m_event = nullptr;
};

} // namespace RegistryWatch
