/*
 * Builds the proxy bypass list in each of three syntaxes and joins such a list to the user's
 * entries. The text form of merged() splits and trims its input, then hands over to the list form,
 * so one rule decides duplicates for both. Nothing is kept between calls.
 */
#include "platform/proxy/ProxyBypass.h"

QStringList ProxyBypass::gnome() {
    return {
        QStringLiteral("localhost"),      QStringLiteral("127.0.0.0/8"),   QStringLiteral("::1"),
        QStringLiteral("10.0.0.0/8"),     QStringLiteral("172.16.0.0/12"), QStringLiteral("192.168.0.0/16"),
        QStringLiteral("169.254.0.0/16"), QStringLiteral("fe80::/10"),     QStringLiteral("*.local")};
}

QStringList ProxyBypass::kde() {
    return {
        QStringLiteral("localhost"),      QStringLiteral("127.0.0.0/8"),   QStringLiteral("::1"),
        QStringLiteral("10.0.0.0/8"),     QStringLiteral("172.16.0.0/12"), QStringLiteral("192.168.0.0/16"),
        QStringLiteral("169.254.0.0/16"), QStringLiteral("fe80::/10"),     QStringLiteral(".local")};
}

QStringList ProxyBypass::winInet() {
    QStringList list = {QStringLiteral("localhost"), QStringLiteral("127.*"), QStringLiteral("[::1]"),
                        QStringLiteral("10.*")};
    // 172.16.0.0/12 as wildcards: one per second byte.
    for (int second = 16; second <= 31; ++second)
        list << QStringLiteral("172.%1.*").arg(second);
    list << QStringLiteral("192.168.*") << QStringLiteral("169.254.*");
    // fe80::/10: fe80 to febf.
    for (const char *start : {"fe8", "fe9", "fea", "feb"})
        list << QStringLiteral("[%1*]").arg(QLatin1String(start));
    list << QStringLiteral("<local>") << QStringLiteral("*.local");
    return list;
}

QStringList ProxyBypass::merged(const QStringList &users, const QStringList &ours) {
    QStringList result = users;
    for (const QString &entry : ours) {
        if (!result.contains(entry, Qt::CaseInsensitive))
            result << entry;
    }
    return result;
}

QString ProxyBypass::merged(const QString &users, QChar separator, const QStringList &ours) {
    QStringList entries;
    for (const QString &entry : users.split(separator, Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only parts of no length; the blank between the separators in "a;
        // ;b" gets this far.
        if (!entry.trimmed().isEmpty())
            entries << entry.trimmed();
    }
    // With ';', " a ; localhost" and ours {"localhost", "10.*"} give "a;localhost;10.*".
    return merged(entries, ours).join(separator);
}
