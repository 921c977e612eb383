#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

// One invitation record of "/ssr-invite/myInvites": who signed up, the remark and the time of the reward,
// as the service formats them.
struct InviteRecord {
    QString email;
    QString content;
    QString createTime;
};

// Never fails: a key that is missing or not a JSON text gives the empty text.
InviteRecord readInviteRecord(const QJsonValue &value);
// The records in the service's order. An element that is not a JSON object is no record and is left out.
QList<InviteRecord> readInviteRecords(const QJsonArray &list);
