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
// The client is not the Exec line's program: GLib looks the program up before it undoes the doubled %, and
// finds no such file. A fixed shell line runs it instead, handed over as the shell's $0, which is data to
// the shell whatever it holds; env would take a path with "=" for a variable.
const QString kRunFirstArgument = QStringLiteral("exec \"$0\" \"$@\"");
} // namespace

QByteArray AutostartEntry::content(const QString &name, const QString &clientPath, const QString &option,
                                   Listing listing) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "%2"
                          "X-GNOME-Autostart-enabled=true\n"
                          "TryExec=%3\n"
                          "Exec=/bin/sh -c %4 %5 %6\n")
        .arg(valueEscaped(name),
             listing == Listing::Unlisted ? QStringLiteral("NoDisplay=true\n") : QString(),
             valueEscaped(clientPath), execArgument(kRunFirstArgument), execArgument(clientPath), option)
        .toUtf8();
}

QByteArray AutostartEntry::content(const QString &clientPath) {
    return content(QStringLiteral("开机自动清除代理"), clientPath, QStringLiteral("--restore-proxy"),
                   Listing::Unlisted);
}
