#pragma once

#include <QTimer>
#include <QWidget>

// The start screen: the logo row and "正在加载服务器线路信息.". It emits timeUp() once, a fixed time after it
// was first shown, whatever else is going on.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(int durationMs, QWidget *parent = nullptr);

signals:
    void timeUp();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTimer m_timer;
    bool m_started = false;
};
