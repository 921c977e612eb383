#pragma once

#include <QUrl>

#include <memory>

// Hands an address to the user's default browser. Addresses come from the service, so only http and https
// are opened; anything else (a local file, a program's scheme) is refused with a log line.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // True when the address was handed to the browser.
    bool open(const QUrl &url);

    static bool isAllowed(const QUrl &url);
    static std::unique_ptr<UrlOpener> create();

protected:
    virtual bool openAllowed(const QUrl &url) = 0;
};
