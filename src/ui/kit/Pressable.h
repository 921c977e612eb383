#pragma once

#include <QWidget>

// Base of custom-painted controls: a click (press and release inside, or Space/Enter while focused) emits
// pressed(). Screen readers see a Button with a Press action named by accessibleName().
class Pressable : public QWidget {
    Q_OBJECT
public:
    explicit Pressable(QWidget *parent = nullptr);

    void press() { emit pressed(); }

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_down = false;
};
