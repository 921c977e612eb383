#pragma once

#include "core/common/DebugLog.h"

#include <QString>

#include <optional>

// The login form's field checks: a user name of at least 3 characters, a password of at least 6.
namespace LoginValidators {

inline std::optional<QString> user(const QString &value) {
    DebugLog::write(QStringLiteral("username:") + value);
    if (value.toUcs4().size() < 3)
        return QStringLiteral("请输入正确的用户名！");
    return std::nullopt;
}

inline std::optional<QString> password(const QString &value) {
    if (value.toUcs4().size() < 6)
        return QStringLiteral("请输入正确的密码！");
    return std::nullopt;
}

} // namespace LoginValidators
