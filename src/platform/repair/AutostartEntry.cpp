#include "platform/repair/AutostartEntry.h"

namespace {
// The escapes of the file's string values.
QString valueEscaped(const QString &text) {
    QString value;
    for (const QChar c : text) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

// One argument of the Exec line: quoted, with the characters the quotes do not cover escaped, then the
// string value escapes, and % doubled so that it is no field code.
QString execArgument(const QString &argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return u'"' + valueEscaped(quoted).replace(u'%', QStringLiteral("%%")) + u'"';
}
} // namespace

// The client is not the Exec line's program: GLib looks the program up before it undoes the doubled %, and
// finds no such file. A fixed shell line runs it instead, handed over as the shell's $0, which is data to
// the shell whatever it holds; env would take a path with "=" for a variable.
QByteArray AutostartEntry::content(const QString &clientPath) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=开机自动清除代理\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n"
                          "TryExec=%1\n"
                          "Exec=/bin/sh -c %2 %3 --restore-proxy\n")
        .arg(valueEscaped(clientPath), execArgument(QStringLiteral("exec \"$0\" \"$@\"")),
             execArgument(clientPath))
        .toUtf8();
}
