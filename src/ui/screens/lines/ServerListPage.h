#pragma once

#include "core/lines/ServerEntity.h"

#include <QList>
#include <QWidget>

class IconButton;
class QScrollArea;
class WindowedList;

// Every line of the service as a row; picking one stores it and closes the page. The page lies over the
// home screen, which hands it the connection's state: while a connection is up or being made (the tray can
// start one), a pick is refused, as on the recommended lines panel.
class ServerListPage : public QWidget {
    Q_OBJECT
public:
    explicit ServerListPage(QWidget *parent = nullptr);

    void setConnected(bool connected) { m_connected = connected; }
    void setConnecting(bool connecting) { m_connecting = connecting; }

    const QList<ServerEntity> &lines() const { return m_lines; }
    WindowedList *rows() const { return m_rows; }

    // Fetches and decodes the lines; runs when the page is first shown and on the refresh button.
    void _getLines();
    // Stores and announces the line of row `index`, then closes the page; refused while connected or
    // connecting.
    void select(int index);

signals:
    // The rows of a fetch are in place (tests and the benchmark wait for it).
    void linesShown();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _showLines(const QJsonArray &records);
    void placeRefreshButton();

    QList<ServerEntity> m_lines;
    QScrollArea *m_scroll;
    WindowedList *m_rows;
    IconButton *m_refresh;
    bool m_shownOnce = false;
    bool m_connected = false;
    bool m_connecting = false;
    // A reply of an earlier fetch must not replace the rows of a later one.
    int m_fetch = 0;
};
