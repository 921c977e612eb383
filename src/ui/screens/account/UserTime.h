#pragma once

#include <QPointer>
#include <QWidget>

class ElidedLabel;
class IconButton;
class MessageDialog;
class QFrame;
class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;

// The account panel of the home screen: until when the account runs, when the traffic is reset, how much
// traffic is used, and the two purchases "重置流量" and "充值". Every figure is the service's text.
class UserTime : public QWidget {
    Q_OBJECT
public:
    explicit UserTime(QWidget *parent = nullptr);

    // Only changes the colours.
    void setConnected(bool connected);

    void getTime();
    void getLl();
    void resetLl();

    QString statusLine() const;
    QString trafficLine() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void askReset(const QString &amount);
    // Every screen gives way to the login screen; the stored token stays.
    void showExpiredLogin();
    void refresh();
    void followWindowWidth();

    bool m_connected = false;
    bool m_started = false;
    QString m_dueText = QStringLiteral("获取中...");
    QString m_used = QStringLiteral("0");
    QString m_total = QStringLiteral("0");
    QString m_resetDay = QStringLiteral("0");
    // Each request has a number; a refresh pressed again makes the answers to the earlier one stale.
    int m_timeFetch = 0;
    int m_llFetch = 0;

    QWidget *m_column;
    QLabel *m_heading;
    IconButton *m_refresh;
    QPushButton *m_resetLink;
    QFrame *m_card;
    QGraphicsDropShadowEffect *m_shadow;
    QLabel *m_product;
    ElidedLabel *m_status;
    QFrame *m_bar;
    ElidedLabel *m_traffic;
    QPushButton *m_recharge;
    QPointer<MessageDialog> m_expiredDialog;
    QPointer<QWidget> m_watchedWindow;
};
