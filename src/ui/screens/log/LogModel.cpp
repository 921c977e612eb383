/*
 * Keeps a list of sequence numbers into the buffer and fetches a line only when a row is asked
 * for. An append schedules one catchUp, which first removes the rows whose lines are gone and then
 * tests the lines from m_seen on against the filter; setFilter rebuilds the whole list instead.
 * The buffer is held by reference, so it must outlive the model's use of it.
 */
#include "ui/screens/log/LogModel.h"

#include "core/common/LogBuffer.h"

#include <QTimer>

#include <algorithm>

LogModel::LogModel(LogBuffer &buffer, QObject *parent) : QAbstractListModel(parent), m_buffer(buffer) {
    for (qint64 seq = m_buffer.firstSeq(); seq < m_buffer.endSeq(); ++seq)
        m_rows.append(seq);
    m_seen = m_buffer.endSeq();
    connect(&m_buffer, &LogBuffer::appended, this, &LogModel::scheduleCatchUp);
}

void LogModel::scheduleCatchUp() {
    if (m_catchUpPending)
        return;
    m_catchUpPending = true;
    QTimer::singleShot(0, this, &LogModel::catchUp);
}

bool LogModel::matches(qint64 seq) const {
    // Tests the record's text, not the formatted line that the row shows; seq must still be in the
    // buffer.
    return m_filter.isEmpty() || m_buffer.at(seq).text.contains(m_filter, Qt::CaseInsensitive);
}

void LogModel::catchUp() {
    m_catchUpPending = false;
    const qint64 first = m_buffer.firstSeq();
    // m_rows is ascending, so the lines gone form a prefix: with rows 3, 5, 9 and first 6, two
    // rows are dropped.
    const auto kept = std::lower_bound(m_rows.cbegin(), m_rows.cend(), first);
    const int dropped = static_cast<int>(kept - m_rows.cbegin());
    if (dropped > 0) {
        beginRemoveRows({}, 0, dropped - 1);
        m_rows.remove(0, dropped);
        endRemoveRows();
        emit rowsDropped(dropped);
    }
    QList<qint64> added;
    // Starts at first when lines went before they were looked at: m_seen 10 and first 14 give 14.
    for (qint64 seq = std::max(m_seen, first); seq < m_buffer.endSeq(); ++seq) {
        if (matches(seq))
            added.append(seq);
    }
    // Moved on even when nothing matched, so that the next catch-up does not test these lines
    // again.
    m_seen = m_buffer.endSeq();
    if (added.isEmpty())
        return;
    const int row = static_cast<int>(m_rows.size());
    beginInsertRows({}, row, row + static_cast<int>(added.size()) - 1);
    m_rows.append(added);
    endInsertRows();
}

void LogModel::setFilter(const QString &text) {
    if (text == m_filter)
        return;
    beginResetModel();
    m_filter = text;
    m_rows.clear();
    for (qint64 seq = m_buffer.firstSeq(); seq < m_buffer.endSeq(); ++seq) {
        if (matches(seq))
            m_rows.append(seq);
    }
    // A catch-up still pending then adds only lines newer than this rebuild.
    m_seen = m_buffer.endSeq();
    endResetModel();
}

QStringList LogModel::shownLines() const {
    QStringList lines;
    lines.reserve(m_rows.size());
    for (qint64 seq : m_rows) {
        if (seq >= m_buffer.firstSeq())
            lines << LogBuffer::format(m_buffer.at(seq));
    }
    return lines;
}

int LogModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant LogModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const qint64 seq = m_rows.at(index.row());
    // The buffer may have let the line go before this model's catch-up has run.
    if (seq < m_buffer.firstSeq())
        return QString();
    return LogBuffer::format(m_buffer.at(seq));
}
