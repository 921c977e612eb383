#pragma once

#include <QString>
#include <QStringList>

// The addresses that never go through the client's proxy: this machine and the private networks (printers,
// NAS boxes, router pages, intranet sites), in the syntax of each place that keeps a bypass list, and how
// they join the user's own entries.
class ProxyBypass {
public:
    // org.gnome.system.proxy ignore-hosts: addresses, CIDR ranges and "*.domain". It has no word for plain
    // host names.
    static QStringList gnome();
    // kioslaverc NoProxyFor, comma-separated: KIO matches names by their ending (".local") and ranges in
    // CIDR. It has no word for plain host names either.
    static QStringList kde();
    // WinINet ProxyOverride, semicolon-separated: wildcards only, no CIDR; "<local>" is every plain host
    // name.
    static QStringList winInet();

    // The user's entries first, in their order and as they wrote them, then each of `ours` that is not
    // among them (host names compare without case). Merging again gives the same list.
    static QStringList merged(const QStringList &users, const QStringList &ours);
    // The same for a list kept as one text with `separator`; blanks around entries do not count.
    static QString merged(const QString &users, QChar separator, const QStringList &ours);
};
