/*
 * Holds the records and builds the labelled, capped texts of a card whenever a view asks for a
 * role. The list is replaced as a whole inside a model reset, so attached views drop their old
 * indexes and read the rows again.
 */
#include "ui/screens/invite/InviteRecordModel.h"

#include "ui/kit/WrapLabel.h"

using namespace Qt::StringLiterals;

void InviteRecordModel::setRecords(QList<InviteRecord> records) {
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

int InviteRecordModel::rowCount(const QModelIndex &parent) const {
    // A flat list: the rows hang under the invalid root index, and a record has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

QVariant InviteRecordModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const InviteRecord &record = m_records.at(index.row());
    // Lambdas, so that a request for one line does not build the other two.
    const auto email = [&] { return u"邀请用户："_s + WrapLabel::capped(record.email, kMaxShownChars); };
    const auto content = [&] { return u"邀请备注："_s + WrapLabel::capped(record.content, kMaxShownChars); };
    const auto time = [&] { return u"返利时间："_s + WrapLabel::capped(record.createTime, kMaxShownChars); };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString(email() + u'\n' + content() + u'\n' + time());
    case EmailLineRole:
        return email();
    case ContentLineRole:
        return content();
    case TimeLineRole:
        return time();
    default:
        return {};
    }
}
