/*
 * Both readers check the JSON type first, so callers need no error branch.
 */
#include "ui/screens/invite/InviteInfoReader.h"

QString readInviteText(const QJsonValue &data) {
    return data.isString() ? data.toString() : QString();
}

QString readInviteCode(const QJsonValue &data) {
    return data.isString() ? data.toString() : QString();
}
