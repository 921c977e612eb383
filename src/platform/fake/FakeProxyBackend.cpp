#include "FakeProxyBackend.h"

FakeProxyBackend::FakeProxyBackend(QString name) : m_name(std::move(name)) {}

QJsonObject FakeProxyBackend::setting(bool on, const QString &host, int port) {
    return {{QStringLiteral("on"), on}, {QStringLiteral("host"), host}, {QStringLiteral("port"), port}};
}

void FakeProxyBackend::read(QObject *, ReadDone done) {
    calls << QStringLiteral("read");
    if (readFails)
        done(PlatformResult::failure(m_name + QStringLiteral(" read refused by fake")), {});
    else
        done(PlatformResult::success(), held);
}

SystemProxyState FakeProxyBackend::stateOf(const QJsonObject &s) const {
    SystemProxyState state;
    if (!s.value(QStringLiteral("on")).isBool() || !s.value(QStringLiteral("host")).isString() ||
        !s.value(QStringLiteral("port")).isDouble())
        return state;
    state.known = true;
    state.enabled = s.value(QStringLiteral("on")).toBool();
    state.host = s.value(QStringLiteral("host")).toString();
    state.port = quint16(s.value(QStringLiteral("port")).toInt());
    return state;
}

void FakeProxyBackend::set(const QString &host, quint16 port, QObject *, Done done) {
    answer(QStringLiteral("set %1:%2").arg(host).arg(port), setFails, setting(true, host, port), done);
}

void FakeProxyBackend::restore(const QJsonObject &s, QObject *, Done done) {
    answer(QStringLiteral("restore"), restoreFails, s, done);
}

void FakeProxyBackend::switchOff(QObject *, Done done) {
    QJsonObject off = held;
    off.insert(QStringLiteral("on"), false);
    answer(QStringLiteral("switchOff"), false, off, done);
}

void FakeProxyBackend::answer(const QString &call, bool fails, const QJsonObject &after, const Done &done) {
    calls << call;
    if (beforeWrite)
        beforeWrite(call);
    if (!fails)
        held = after;
    if (done)
        done(fails ? PlatformResult::failure(m_name + u' ' + call + QStringLiteral(" refused by fake"))
                   : PlatformResult::success());
}
