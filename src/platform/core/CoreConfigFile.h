#pragma once

#include "platform/PlatformResult.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Where the core's configuration is written before each start. Only this client's user can read it.
class CoreConfigFile {
public:
    virtual ~CoreConfigFile() = default;

    virtual QString path() const = 0;
    // Replaces the file whole with exactly `bytes`; an earlier file of any length is gone afterwards.
    virtual PlatformResult write(const QByteArray &bytes) = 0;
    // Deletes the file: it holds the line's credentials and is not needed once its core has ended. No file
    // is no failure.
    virtual PlatformResult remove() = 0;

    static std::unique_ptr<CoreConfigFile> create();
};
