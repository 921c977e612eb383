#pragma once

#include "ui/kit/Pressable.h"

// The connection state row, shown while connected: " " + region + " 加速中...". A press is refused: the
// line cannot change while connected.
class ConnectionStats : public Pressable {
    Q_OBJECT
public:
    static inline const QString kDefaultRegion = QStringLiteral("加速线路");
    static inline const QString kRefusalToast = QStringLiteral("请先断开连接后切换节点！");

    explicit ConnectionStats(QWidget *parent = nullptr);

    // Turning to connected reads the stored region again, as a row created for the connection would.
    void setConnected(bool connected);
    void initRegion();
    QString text() const;
    // While the core listens on another port than the client's own: "已改用端口 %1" beside the text.
    void setMovedPort(quint16 port);
    QString portNote() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setRegion(const QString &region);

    QString m_region = kDefaultRegion;
    bool m_connected = false;
    quint16 m_movedPort = 0;
};
