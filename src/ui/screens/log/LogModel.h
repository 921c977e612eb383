#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

class LogBuffer;

// The lines of a LogBuffer that match the filter, oldest first, one row each. New lines and lines the
// buffer let go are taken in once per turn of the event loop, however many arrived.
class LogModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LogModel(LogBuffer &buffer, QObject *parent = nullptr);

    // Case-insensitive; the empty text shows every line.
    void setFilter(const QString &text);
    QString filter() const { return m_filter; }

    // The shown lines as the rows show them, for copying and saving.
    QStringList shownLines() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Takes in what the buffer changed since; normally left to the event loop.
    void catchUp();

signals:
    // Rows at the top went because the buffer let their lines go.
    void rowsDropped(int count);

private:
    void scheduleCatchUp();
    bool matches(qint64 seq) const;

    LogBuffer &m_buffer;
    QString m_filter;
    // Sequence numbers of the shown lines, ascending.
    QList<qint64> m_rows;
    // Lines before this one have been looked at.
    qint64 m_seen = 0;
    bool m_catchUpPending = false;
};
