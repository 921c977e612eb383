#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

// Moving the core off 10808 when another program holds it: the first free port of the alternatives, and
// the service's configuration with only its HTTP inbound's port changed.
class AlternativePort {
public:
    // The first port `canListen` allows and not in `skip`, from `first` to the last alternative, then from
    // the first alternative on; 0 when every one is taken. `first` outside the alternatives starts at the
    // first.
    static quint16 firstFree(const std::function<bool(quint16)> &canListen, quint16 first,
                             const QList<quint16> &skip = {});
    // The ports the inbounds of `config` name: nothing listens there until the core binds them itself.
    static QList<quint16> inboundPorts(const QByteArray &config);
    // `config` with the port of every HTTP inbound on `from` set to `to`, everything else as the service
    // sent it; none when it is not a JSON object or has no such inbound.
    static std::optional<QByteArray> withHttpPort(const QByteArray &config, quint16 from, quint16 to);
};
