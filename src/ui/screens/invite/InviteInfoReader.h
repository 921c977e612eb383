#pragma once

#include <QJsonValue>
#include <QString>

// The two texts of the invitation page, read from the `data` of their replies. They never fail: anything
// but a JSON text (a number, an object, a list, a boolean, nothing) gives the empty text.

// The rules text of "/ssr-invite/inviteInfo".
QString readInviteText(const QJsonValue &data);
// The user's invitation code of "/ssr-invite/myUrl".
QString readInviteCode(const QJsonValue &data);
