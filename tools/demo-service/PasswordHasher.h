#pragma once

#include <QByteArray>
#include <QString>

// Salted PBKDF2 password hashes and random session tokens. Only the hashes reach the database.
class PasswordHasher {
public:
    // "pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in Base64.
    static QString hash(const QString &password);
    static bool verify(const QString &password, const QString &stored);

    // A fresh random token for the "token" header, and the form kept in the database.
    static QByteArray newToken();
    static QString tokenDigest(const QByteArray &token);

    // Random text from an alphabet, for codes and order numbers.
    static QString randomText(const QString &alphabet, int length);
};
