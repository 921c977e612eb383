#pragma once

#include "ui/screens/invite/InviteRecordReader.h"

#include <QAbstractListModel>

// The invitation records as a list model: one row per record, in the service's order. The display text
// (also what screen readers read) holds the three lines of a card.
class InviteRecordModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EmailLineRole = Qt::UserRole + 1, ContentLineRole, TimeLineRole };
    // A card shows at most this much of one text; the rest of a hostile megabyte helps nobody.
    static constexpr qsizetype kMaxShownChars = 2'000;

    using QAbstractListModel::QAbstractListModel;

    void setRecords(QList<InviteRecord> records);
    const QList<InviteRecord> &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<InviteRecord> m_records;
};
