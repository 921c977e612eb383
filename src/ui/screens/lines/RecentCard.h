#pragma once

#include "ui/kit/Pressable.h"

#include <QJsonObject>

// One card of the recommended lines panel: flag, "异常" for a faulty line, name and region, and the
// number of connected users. Screen readers see a button named by its name line.
class RecentCard : public Pressable {
    Q_OBJECT
public:
    explicit RecentCard(QWidget *parent = nullptr);

    void setLine(const QJsonObject &line, int index);
    void setLook(bool highlighted, bool connected);
    int index() const { return m_index; }
    bool isHighlighted() const { return m_highlighted; }
    bool isFaulty() const { return m_faulty; }
    QString nameLine() const { return m_nameLine; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index = -1;
    QString m_flagName;
    QString m_nameLine;
    QString m_countLine;
    bool m_faulty = false;
    bool m_highlighted = false;
    bool m_connected = false;
};
