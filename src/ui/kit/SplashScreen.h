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
    // Once, on the turn after the splash was first painted: the moment for the work the first frame could
    // do without.
    void firstFramePainted();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    bool m_started = false;
    bool m_painted = false;
};
