#pragma once

#include "platform/system/UrlOpener.h"

// The default browser through the desktop's URL handler.
class DesktopUrlOpener : public UrlOpener {
protected:
    bool openAllowed(const QUrl &url) override;
};
