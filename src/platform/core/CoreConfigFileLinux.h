#pragma once

#include "platform/core/CoreConfigFile.h"

// The configuration in a directory of the user's runtime area that only the user can enter. The
// directory is refused when it is a link or belongs to someone else, and a link planted at the file's
// name is replaced, never followed.
class CoreConfigFileLinux : public CoreConfigFile {
public:
    // `directory` holds the file; it is created (0700) when missing.
    explicit CoreConfigFileLinux(QString directory);

    QString path() const override;
    PlatformResult write(const QByteArray &bytes) override;
    PlatformResult remove() override;

    static QString defaultDirectory();

private:
    PlatformResult checkDirectory() const;

    QString m_directory;
};
