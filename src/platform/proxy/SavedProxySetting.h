#pragma once

#include "platform/PlatformResult.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The user's own system proxy setting as it was before the client first pointed it at the core, kept in a
// per-user file so that a clear can put it back, also after a crash. The file is one JSON object with a
// section per place the system keeps a proxy setting ("gnome", "kde", "wininet").
class SavedProxySetting {
public:
    explicit SavedProxySetting(QString path);

    // Beside the client's other per-user data.
    static QString defaultPath();

    QString path() const { return m_path; }
    // None when there is no file. A file that cannot be read, is damaged or is a link counts as none, with
    // one log line: a bad file never stops a clear.
    std::optional<QJsonObject> load() const;
    // Whole or not at all, owner-only; refused when a link has been planted at the file's name.
    PlatformResult save(const QJsonObject &setting) const;
    // Deleting a file that is not there succeeds.
    PlatformResult remove() const;

private:
    QString m_path;
};
