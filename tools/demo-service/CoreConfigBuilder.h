#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// Proxy-core configurations: the one the client runs for a line, and the one that serves every line here.
class CoreConfigBuilder {
public:
    // The client's core listens for HTTP proxy requests here; the client hard-codes this port.
    static constexpr quint16 kClientProxyPort = 10808;

    enum class Mode { Smart = 1, Global = 2 };

    struct LineEndpoint {
        QString address;
        quint16 port = 0;
        QString uuid;
    };

    // Smart mode sends private and loopback destinations direct and everything else through the line;
    // global mode sends everything through the line.
    static QJsonObject clientConfig(Mode mode, const LineEndpoint &line);

    // One VMess inbound per line on 127.0.0.1, leaving through a plain outbound.
    static QJsonObject lineCoreConfig(const QList<LineEndpoint> &lines);
};
