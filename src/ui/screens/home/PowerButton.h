#pragma once

#include "ui/kit/KitAnimation.h"
#include "ui/kit/Pressable.h"

class MyHomePageState;

// The power button: a press connects or disconnects through the home screen's state. Its look follows the
// connected flag of the last refresh, not the press.
class PowerButton : public Pressable {
    Q_OBJECT
public:
    explicit PowerButton(MyHomePageState &state, QWidget *parent = nullptr);

    void setConnected(bool connected);
    bool connected() const { return m_connected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MyHomePageState &m_state;
    bool m_connected = false;
    KitAnimation m_ripple;
};
