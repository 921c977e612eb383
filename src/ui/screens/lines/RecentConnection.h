#pragma once

#include "core/common/EventSubscription.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class IconButton;
class WindowedList;

// The recommended lines panel of the home screen: every line as a card in one sideways row, the stored
// line highlighted; a tap selects, except while connected.
class RecentConnection : public QWidget {
    Q_OBJECT
public:
    explicit RecentConnection(QWidget *parent = nullptr);

    void setConnected(bool connected);
    bool isConnected() const { return m_connected; }

    const QList<QJsonObject> &lines() const { return m_lines; }
    std::optional<QString> highlightedId() const { return m_highlightedId; }
    WindowedList *cards() const { return m_cards; }

    // Fetches the lines into the list of line maps; runs when first shown and on the refresh icon.
    void getServerList();
    // Reads the stored line id into the highlight.
    void _getDefSelectLine();
    // A tap on the card of line `index`.
    void select(int index);

signals:
    // The cards of a fetch are in place (tests and the benchmark wait for it).
    void linesShown();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _showLines(const QJsonArray &records);
    void refresh();
    void applyHeadingColours();

    bool m_connected = false;
    QList<QJsonObject> m_lines;
    std::optional<QString> m_highlightedId;
    QLabel *m_title;
    QLabel *m_hint;
    IconButton *m_refresh;
    QScrollArea *m_scroll;
    WindowedList *m_cards;
    EventSubscription m_lineSelect;
    bool m_shownOnce = false;
    // A reply of an earlier fetch must not replace the cards of a later one.
    int m_fetch = 0;
};
