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

// A text from outside (a service, another program's name) as plain text on one line: control characters
// and the marks that turn the direction of the text around them (which can make a name read as another)
// are removed, line and tab breaks become spaces.
QString plainText(const QString &text);
