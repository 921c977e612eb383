/*
 * Turns passwords into PBKDF2 records that describe themselves, and makes random tokens and codes.
 * A record carries its iteration count and salt, and verify feeds these back into the same derive
 * helper that hash used, then compares the keys. No state is kept between calls, and the random
 * values come from the system generator.
 */
#include "PasswordHasher.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {
// Used for new records only. verify takes the count from the record, so a change here leaves
// stored passwords valid.
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
// Not part of the record: with another length, sameBytes would refuse the stored 32-byte keys by
// their size.
constexpr int kKeyBytes = 32;
constexpr int kTokenBytes = 32;

QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(generator->bounded(256));
    return bytes;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

// Qt has no constant-time comparison; a plain == would tell an attacker how many leading bytes matched.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    // Differing bits are gathered with OR over the full length, without an early exit; one
    // differing byte leaves the result non-zero.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
} // namespace

QString PasswordHasher::hash(const QString &password) {
    const QByteArray salt = randomBytes(kSaltBytes);
    // Base64 has no '$', so splitting a record gives exactly the four parts that verify asks for.
    return u"pbkdf2-sha256$%1$%2$%3"_s.arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, kIterations).toBase64()));
}

bool PasswordHasher::verify(const QString &password, const QString &stored) {
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256"_s)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    return sameBytes(derive(password, salt, iterations), key);
}

// The 32 random bytes become 64 hexadecimal characters.
QByteArray PasswordHasher::newToken() {
    return randomBytes(kTokenBytes).toHex();
}

// Hashes the token's hexadecimal text as it stands. There is no salt, so equal tokens give equal
// digests and a record can be looked up by digest.
QString PasswordHasher::tokenDigest(const QByteArray &token) {
    return QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}

QString PasswordHasher::randomText(const QString &alphabet, int length) {
    QString text;
    text.reserve(length);
    QRandomGenerator *generator = QRandomGenerator::system();
    // The upper bound is exclusive, so the index runs from 0 to size - 1; the alphabet must not be
    // empty when length is above 0.
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(generator->bounded(int(alphabet.size()))));
    return text;
}
