#pragma once

#include "ui/kit/Pressable.h"

// The mode button above the power button: shows the current proxy mode. It looks disabled while connected
// but still answers a press, which the home screen refuses then.
class V2rayTypeSelectPage : public Pressable {
    Q_OBJECT
public:
    explicit V2rayTypeSelectPage(QWidget *parent = nullptr);

    void setMode(int mode);
    void setConnected(bool connected);
    QString modeName() const;

    static QString nameOf(int mode);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_mode = 1;
    bool m_connected = false;
};
