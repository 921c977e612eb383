#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A shell script that stands in for a program, executable by its owner only; false when it cannot be written.
inline bool writeStandIn(const QString &path, const QByteArray &script) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
