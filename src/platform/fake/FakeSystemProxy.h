#pragma once

#include "platform/proxy/SystemProxy.h"

#include <QStringList>

// Records each call as "set HOST:PORT", "clear" or "clearNow". Answers from the event loop with the preset
// result, or holds the answer until answerHeld() when holdAnswers is on.
class FakeSystemProxy : public SystemProxy {
public:
    void set(const QString &host, quint16 port, QObject *context, Done done) override;
    void clear(QObject *context, Done done) override;
    // Answers within the call, recorded as "clearNow".
    PlatformResult clearNow() override;
    // Answers with `enabled` and the host and port of the last set, or `unreadable` as unknown.
    void current(QObject *context, StateDone done) override;
    // What current() answers when known, then `otherPlaces`.
    void states(QObject *context, StatesDone done) override;
    // Records "reapply HOST:PORT"; answers like set().
    void reapply(const QString &host, quint16 port, QObject *context, Done done) override;
    // While a set, clear or reapply has not answered.
    bool writing() const override { return m_unanswered > 0; }

    quint16 clientPort() const override { return portInUse; }

    // Answers the oldest held call.
    void answerHeld();

    QStringList calls;
    PlatformResult setResult = PlatformResult::success();
    PlatformResult clearResult = PlatformResult::success();
    bool holdAnswers = false;
    // A failed set that still switched the proxy on, as a setter that fails part way does.
    bool failedSetEnables = false;
    // What the system would show now: true after a successful set until a successful clear.
    bool enabled = false;
    QString setHost;
    quint16 setPort = 0;
    bool unreadable = false;
    // Further places that hold a setting of their own (dial-up/VPN entries); a successful clear switches
    // them off too.
    QList<SystemProxyState> otherPlaces;
    // What clientPort() answers; a successful set on the client's host moves it, as the file does.
    quint16 portInUse = kClientPort;

private:
    void answer(QObject *context, Done done, PlatformResult result, bool enabledAfter);

    QList<std::function<void()>> m_held;
    int m_unanswered = 0;
};
