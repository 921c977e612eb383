#pragma once

#include "core/lines/ServerEntity.h"

#include <QWidget>

class QPushButton;

// One line of the line list page: a card with the user count, the flag, the name and the region, and the
// button "选择" that picks the line.
class ServerListRow : public QWidget {
    Q_OBJECT
public:
    explicit ServerListRow(QWidget *parent = nullptr);

    void setLine(const ServerEntity &line, int index);
    int index() const { return m_index; }
    QPushButton *selectButton() const { return m_select; }

signals:
    void selectClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *m_select;
    int m_index = -1;
    QString m_count;
    QString m_name;
    QString m_region;
    QString m_flagName;
};
