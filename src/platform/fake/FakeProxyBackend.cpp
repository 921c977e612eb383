/*
 * Plays a system proxy whose whole setting is the JSON object `held`. set, restore and switchOff
 * each work out the object that is to follow and pass it to answer, which logs the call, stores
 * the object unless a failure is preset, and hands the outcome to deliver. read goes to deliver
 * directly, and deliver calls back at once or from the event loop, depending on answerLater.
 */
#include "platform/fake/FakeProxyBackend.h"

#include <QTimer>

FakeProxyBackend::FakeProxyBackend(QString name) : m_name(std::move(name)) {}

QJsonObject FakeProxyBackend::setting(bool on, const QString &host, int port) {
    return {{QStringLiteral("on"), on}, {QStringLiteral("host"), host}, {QStringLiteral("port"), port}};
}

void FakeProxyBackend::read(QObject *context, ReadDone done) {
    calls << QStringLiteral("read");
    // Copied now, so a delayed answer still reports the setting as it was at the call, even if a
    // write comes in between.
    const QJsonObject now = held;
    const bool fails = readFails;
    const QString name = m_name;
    deliver(context, [done, now, fails, name]() {
        if (fails)
            done(PlatformResult::failure(name + QStringLiteral(" read refused by fake")), {});
        else
            done(PlatformResult::success(), now);
    });
}

void FakeProxyBackend::deliver(QObject *context, std::function<void()> answer) const {
    // A delayed answer is dropped if `context` is destroyed first; an immediate one runs before
    // the calling method returns.
    if (answerLater)
        QTimer::singleShot(0, context, answer);
    else
        answer();
}

SystemProxyState FakeProxyBackend::stateOf(const QJsonObject &s) const {
    SystemProxyState state;
    // A missing or wrongly typed field leaves the state at its defaults, not marked as known.
    // "automatic" is optional and reads as false when absent.
    if (!s.value(QStringLiteral("on")).isBool() || !s.value(QStringLiteral("host")).isString() ||
        !s.value(QStringLiteral("port")).isDouble())
        return state;
    state.known = true;
    state.enabled = s.value(QStringLiteral("on")).toBool();
    state.automatic = s.value(QStringLiteral("automatic")).toBool();
    state.host = s.value(QStringLiteral("host")).toString();
    state.port = quint16(s.value(QStringLiteral("port")).toInt());
    return state;
}

bool FakeProxyBackend::mixesSavedAndOurs(const QJsonObject &s, const QJsonObject &saved, const QString &host,
                                         quint16 port) const {
    const QJsonObject ours = setting(true, host, port);
    // Each key may come from either side: with saved port 80 and ours 1080, a port of 80 or 1080
    // passes and 3128 fails, whatever the host is. Keys found only in `saved` are checked too; one
    // absent from `s` passes because it is absent from `ours` as well, unless it is "host" or
    // "port".
    for (const QString &key : s.keys() + saved.keys()) {
        if (key != QStringLiteral("on") && s.value(key) != saved.value(key) &&
            s.value(key) != ours.value(key))
            return false;
    }
    return true;
}

void FakeProxyBackend::set(const QString &host, quint16 port, const QJsonObject &, QObject *context,
                           Done done) {
    answer(QStringLiteral("set %1:%2").arg(host).arg(port), setFails, setting(true, host, port), context,
           done);
}

void FakeProxyBackend::restore(const QJsonObject &s, QObject *context, Done done) {
    answer(QStringLiteral("restore"), restoreFails, s, context, done);
}

void FakeProxyBackend::switchOff(QObject *context, Done done) {
    // Host and port stay as they are; only "on" changes.
    QJsonObject off = held;
    off.insert(QStringLiteral("on"), false);
    answer(QStringLiteral("switchOff"), false, off, context, done);
}

void FakeProxyBackend::answer(const QString &call, bool fails, const QJsonObject &after, QObject *context,
                              const Done &done) {
    calls << call;
    if (beforeWrite)
        beforeWrite(call);
    // Stored before the answer goes out, so `done` already finds the new setting in `held`.
    if (!fails)
        held = after;
    const PlatformResult result =
        fails ? PlatformResult::failure(m_name + u' ' + call + QStringLiteral(" refused by fake"))
              : PlatformResult::success();
    deliver(context, [done, result]() {
        if (done)
            done(result);
    });
}
