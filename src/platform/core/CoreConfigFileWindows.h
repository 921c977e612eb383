#pragma once

#include "platform/core/CoreConfigFile.h"

// The configuration in the user's temporary directory, which Windows already keeps per user. A link
// planted at the file's name is removed, never written through.
class CoreConfigFileWindows : public CoreConfigFile {
public:
    QString path() const override;
    PlatformResult write(const QByteArray &bytes) override;
    PlatformResult remove() override;
};
