#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

// What the journeys read of this machine from outside the client: a command's output, a GNOME setting, the
// user's running cores.
inline QString commandOutput(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
inline QString gsetting(const QString &schema, const QString &key) {
    return commandOutput(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
}
inline QString cores() {
    return commandOutput(QStringLiteral("pgrep"), {QStringLiteral("-U"), QString::number(::getuid()),
                                                   QStringLiteral("-x"), QStringLiteral("xray")});
}
