#pragma once

#include "ui/kit/Pressable.h"

// The line row, shown while disconnected: a press opens the list of every line.
class SelectLocation : public Pressable {
    Q_OBJECT
public:
    static inline const QString kText = QStringLiteral(" 查看所有加速节点");
    static inline const QString kRoute = QStringLiteral("/serverList");

    explicit SelectLocation(QWidget *parent = nullptr);

    // Only the visibility changes with the connection; the row itself looks the same.
    void setConnected(bool connected);
    // While a connect runs the row stays but refuses, as the state row does once connected.
    void setConnecting(bool connecting) { m_connecting = connecting; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_connecting = false;
};
