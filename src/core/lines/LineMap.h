#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// A line as the recommended lines panel keeps it: six values copied from the record as they come.
class LineMap {
public:
    LineMap() = delete;

    // Keys "id", "name", "region", "userCount", "ssrAddress", "status"; a missing value is copied as null.
    static QJsonObject fromLine(const QJsonObject &record);
    // The records up to the first element that is not a JSON object.
    static QList<QJsonObject> listFromLines(const QJsonArray &records);
};
