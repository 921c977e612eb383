#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The user record that "/ssr-user/findByEmail/" answers with. The record may carry the user's password; it
// is never read.
struct AdminUser {
    QString email;
    QString createTime; // in display form
    QString dueDate;    // in display form
};

// A JSON object is a user record, anything else is none. Never fails: a key that is missing or not a JSON
// text gives the empty text.
std::optional<AdminUser> readAdminUser(const QJsonValue &data);

// The display form of an ISO date-time: every "T" becomes a space, then at most 19 characters remain
// ("2024-01-31T12:30:00.000" gives "2024-01-31 12:30:00").
QString adminDisplayDate(const QString &iso);
