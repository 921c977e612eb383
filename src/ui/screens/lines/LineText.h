#pragma once

#include "ui/screens/lines/LinesStyle.h"

#include <QJsonValue>
#include <QString>

#include <cmath>

// Texts of a line as the screens show them. Records come from the service: a value of another type gives
// the empty text, never "null" or a crash, and an overlong text is cut before it reaches a layout.
namespace LineText {

// A line cannot change while a connection is up or being made: the connection would go on with the old one.
inline const QString kSwitchRefusal = QStringLiteral("请先断开VPN以后再切换节点！");

// The text form of a copied line value: a text as it is, a whole number in decimal, other kinds empty.
inline QString of(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers print without a fraction ("7", not "7.0"), and exactly: an id above 2^53 is no
        // double. toInteger() gives 0 for what is no 64-bit integer.
        const qint64 whole = value.toInteger();
        if (std::trunc(number) == number && (whole != 0 || number == 0))
            return QString::number(whole);
        return QString::number(number, 'g', 17);
    }
    return {};
}

inline QString shown(const QString &text) {
    if (text.size() <= LinesStyle::kMaxShownChars)
        return text;
    qsizetype cut = LinesStyle::kMaxShownChars;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never split a character in two
    return text.left(cut) + QChar(0x2026);
}

} // namespace LineText
