#pragma once

#include "connection/AutoConnectDecision.h"

#include <QObject>
#include <QPointer>
#include <QString>

class MyHomePageState;
struct BaseResponse;

// The start at logon connecting by itself, when the user switched "启动后自动连接" on: once the start-up
// probe has ended it reads what is stored, asks the service about the account, decides, and presses the
// power button of the home screen's connection, once. Whatever keeps it from connecting, or makes that
// connect fail, is told once through notice(); it never tries again.
class AutoConnect : public QObject {
    Q_OBJECT
public:
    // The account's due text of an account that ran out.
    static inline const QString kExpiredDueText = QStringLiteral("已过期");

    explicit AutoConnect(QObject *parent = nullptr);

    // Starts the steps; a second call does nothing.
    void start();
    // The connection of the home screen in the window, or nullptr while there is none. The connect waits
    // for the first one; once that one is gone, a later home screen (after another login) is left alone.
    void setState(MyHomePageState *state);
    // From the press until the connect is up or has failed: a failure of that connect is told here.
    bool isConnecting() const { return m_connecting; }
    bool isFinished() const { return m_finished; }

signals:
    void notice(const QString &text);
    // Once, however the steps ended.
    void finished();

private:
    void readSetting();
    void waitForProbe();
    void readStore();
    void checkAccount();
    void onAccount(const BaseResponse &response);
    void decide();
    void press();
    void checkConnect();
    void fail(const QString &why);
    void finish();

    bool m_started = false;
    bool m_finished = false;
    bool m_decided = false;
    bool m_connecting = false;
    bool m_sawState = false;
    bool m_homeGone = false;
    bool m_userConnected = false;
    QPointer<MyHomePageState> m_state;
    AutoConnectDecision::Facts m_facts;
    // What the connection told the user when the connect failed.
    QString m_failure;
};
