#pragma once

#include "platform/system/UrlOpener.h"

#include <QList>

// Records the addresses that passed the scheme check.
class FakeUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;

protected:
    bool openAllowed(const QUrl &url) override;
};
