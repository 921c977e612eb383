#pragma once

#include <QJsonValue>
#include <QString>

// The plain text form of a value the service sent: a text unchanged, a number as written (an integral
// number without a decimal point, 1.5 as 1.5), a boolean as "true"/"false". Null, a missing key, a list or
// an object have no text form and give the empty text, never "null".
QString recordText(const QJsonValue &value);
// recordText() of `key` of `record`; a record that is not an object gives the empty text.
QString recordText(const QJsonValue &record, QLatin1StringView key);

// Labels lay out their whole text on every size request; nobody reads past a few lines anyway.
inline constexpr qsizetype kMaxDisplayChars = 300;

// A service text cut to at most `maxChars` characters, never inside a character; a longer one ends in "…".
QString displayText(const QString &text, qsizetype maxChars = kMaxDisplayChars);
