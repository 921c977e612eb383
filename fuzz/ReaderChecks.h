#pragma once

// What every record reader of the screens promises for a value the service sent, checked the same way by
// each reader's target.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "core/api/BaseResponse.h"
#include "core/api/HttpWrapper.h"
#include "core/common/RecordText.h"

#include <QJsonObject>
#include <QString>

#include <cmath>

// A reply body as the screens get it: through the envelope, as an answer to `path`.
inline BaseResponse fuzzReply(const std::uint8_t *data, std::size_t size, const QString &path) {
    return HttpWrapper::responseWrapper(fuzzInput(data, size),
                                        QStringLiteral("http://127.0.0.1:18199/ssr") + path);
}

// The value of `key` when `record` is an object; anything else has no keys.
inline QJsonValue fuzzField(const QJsonValue &record, const QString &key) {
    return record.isObject() ? record.toObject().value(key) : QJsonValue(QJsonValue::Undefined);
}

// A reader that keeps only JSON texts: a text unchanged, anything else the empty text.
inline void checkStringOnly(const QJsonValue &value, const QString &text, const char *what) {
    fuzzCheck(text == (value.isString() ? value.toString() : QString()), what);
}

// recordText(): a text unchanged, a number written so that it reads back as the same number (an exact
// integer without a decimal point), a boolean as true/false, and nothing else any text, "null" least.
inline void checkRecordText(const QJsonValue &value, const QString &text, const char *what) {
    switch (value.type()) {
    case QJsonValue::String:
        fuzzCheck(text == value.toString(), what);
        return;
    case QJsonValue::Double: {
        fuzzCheck(!text.isEmpty(), what);
        if (value.toVariant().typeId() == QMetaType::LongLong) {
            fuzzCheck(text == QString::number(value.toInteger()), what);
            return;
        }
        bool ok = false;
        const double back = text.toDouble(&ok);
        fuzzCheck(ok && (back == value.toDouble() || (std::isnan(back) && std::isnan(value.toDouble()))),
                  what);
        return;
    }
    case QJsonValue::Bool:
        fuzzCheck(text == (value.toBool() ? QStringLiteral("true") : QStringLiteral("false")), what);
        return;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
    case QJsonValue::Array:
    case QJsonValue::Object:
        fuzzCheck(text.isEmpty(), what);
        return;
    }
}

// displayText(): a short text unchanged; a long one cut to its first characters plus "…", never more
// than the bound and never between the two halves of a character outside the basic plane.
inline void checkDisplayText(const QString &text) {
    const QString shown = displayText(text);
    if (text.size() <= kMaxDisplayChars) {
        fuzzCheck(shown == text, "displayText changed a short text");
        return;
    }
    fuzzCheck(shown.size() <= kMaxDisplayChars + 1, "displayText longer than its bound");
    fuzzCheck(shown.endsWith(QChar(0x2026)), "a cut text does not end in an ellipsis");
    const qsizetype kept = shown.size() - 1;
    fuzzCheck(kept >= kMaxDisplayChars - 1 && text.startsWith(QStringView(shown).left(kept)),
              "displayText did not keep the start of the text");
    fuzzCheck(!(text.at(kept - 1).isHighSurrogate() && text.at(kept).isLowSurrogate()),
              "displayText split a character in two");
}
