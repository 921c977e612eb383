#include "core/common/RecordText.h"

#include <QJsonObject>
#include <QVariant>

QString recordText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Through the variant, so that an integer the reader kept exact is not rounded by a double.
        return value.toVariant().toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    return {};
}

QString recordText(const QJsonValue &record, QLatin1StringView key) {
    if (!record.isObject())
        return {};
    return recordText(record.toObject().value(key));
}

QString displayText(const QString &text, qsizetype maxChars) {
    if (maxChars <= 0)
        return {};
    if (text.size() <= maxChars)
        return text;
    // A cut between the two halves of an emoji would leave half a character, drawn as a box.
    qsizetype kept = maxChars;
    if (text.at(kept - 1).isHighSurrogate() && text.at(kept).isLowSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

QString plainText(const QString &text) {
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool directionMark = u == 0x061C || u == 0x200E || u == 0x200F ||
                                   (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x2028 || u == 0x2029)
            plain.append(u' ');
        else if (c.category() != QChar::Other_Control && !directionMark)
            plain.append(c);
    }
    return plain;
}
