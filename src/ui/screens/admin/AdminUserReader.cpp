/*
 * Turns the JSON answer of a user lookup into display text, field by field, with both dates cut
 * and reformatted on the way.
 */
#include "ui/screens/admin/AdminUserReader.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kDisplayDateLength = 19;

// An absent key reads as an undefined value, which fails the string test just as null or a number
// does.
QString text(const QJsonObject &object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}
} // namespace

std::optional<AdminUser> readAdminUser(const QJsonValue &data) {
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject object = data.toObject();
    return AdminUser{text(object, "email"_L1), adminDisplayDate(text(object, "createTime"_L1)),
                     adminDisplayDate(text(object, "dueDate"_L1))};
}

QString adminDisplayDate(const QString &iso) {
    // Replacing one character by one keeps the length, so cutting first gives the same text.
    QString display = iso.left(kDisplayDateLength);
    return display.replace(u'T', u' ');
}
