// A reply of the administrator's user search, any bytes: an object is a user whose email is kept and whose
// dates are in display form (no "T", at most 19 characters, otherwise unchanged); anything else is none.
#include "ReaderChecks.h"

#include "ui/screens/admin/AdminUserReader.h"

namespace {
void checkDisplayDate(const QJsonValue &value, const QString &shown, const char *what) {
    constexpr qsizetype kDisplayDateLength = 19;
    const QString iso = value.isString() ? value.toString() : QString();
    fuzzCheck(shown.size() == std::min(iso.size(), kDisplayDateLength), what);
    for (qsizetype i = 0; i < shown.size(); ++i)
        fuzzCheck(shown.at(i) == (iso.at(i) == u'T' ? QChar(u' ') : iso.at(i)), what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const BaseResponse response = fuzzReply(data, size, QStringLiteral("/ssr-user/findByEmail/a@b.c"));
    QJsonArray values = response.dataList;
    values.append(response.data);
    for (const QJsonValue &value : values) {
        const std::optional<AdminUser> user = readAdminUser(value);
        fuzzCheck(user.has_value() == value.isObject(), "a user without a record");
        if (!user)
            continue;
        checkStringOnly(fuzzField(value, QStringLiteral("email")), user->email, "user email");
        checkDisplayDate(fuzzField(value, QStringLiteral("createTime")), user->createTime, "creation date");
        checkDisplayDate(fuzzField(value, QStringLiteral("dueDate")), user->dueDate, "due date");
    }
    return 0;
}
