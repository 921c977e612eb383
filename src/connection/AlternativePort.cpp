/*
 * Picks a replacement port from a fixed range and rewrites the core's JSON configuration to listen
 * on it. The ports inboundPorts reads can serve as firstFree's skip list, and the port found then
 * goes to withHttpPort. No state is kept between calls, and text that does not parse gives an
 * empty result.
 */
#include "connection/AlternativePort.h"

#include "platform/proxy/ClientProxyPort.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kInbounds = QStringLiteral("inbounds");
const QString kProtocol = QStringLiteral("protocol");
const QString kPort = QStringLiteral("port");

// The core takes a port as a number or as text.
bool isPort(const QJsonValue &value, quint16 port) {
    // Compared as a double, so 10808.5 does not match 10808.
    if (value.isDouble())
        return value.toDouble() == port;
    return value.isString() && value.toString().trimmed() == QString::number(port);
}
} // namespace

quint16 AlternativePort::firstFree(const std::function<bool(quint16)> &canListen, quint16 first,
                                   const QList<quint16> &skip) {
    constexpr quint16 low = ClientProxyPort::kFirstAlternative;
    constexpr quint16 high = ClientProxyPort::kLastAlternative;
    const quint16 start = first >= low && first <= high ? first : low;
    for (int i = 0; i <= high - low; ++i) {
        // Wraps inside the range: with low 100, high 104 and start 103 the order is 103, 104, 100,
        // 101, 102.
        const quint16 port = quint16(low + (start - low + i) % (high - low + 1));
        if (!skip.contains(port) && canListen(port))
            return port;
    }
    return 0;
}

QList<quint16> AlternativePort::inboundPorts(const QByteArray &config) {
    QList<quint16> ports;
    const QJsonArray inbounds = QJsonDocument::fromJson(config).object().value(kInbounds).toArray();
    for (const QJsonValue &inbound : inbounds) {
        const QJsonValue port = inbound.toObject().value(kPort);
        // Both conversions give 0 for a missing or non-numeric port, which the range check below
        // then drops.
        const int number = port.isString() ? port.toString().trimmed().toInt() : port.toInt();
        if (number > 0 && number <= 65535)
            ports << quint16(number);
    }
    return ports;
}

std::optional<QByteArray> AlternativePort::withHttpPort(const QByteArray &config, quint16 from, quint16 to) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(config, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject root = document.object();
    QJsonArray inbounds = root.value(kInbounds).toArray();
    bool moved = false;
    for (qsizetype i = 0; i < inbounds.size(); ++i) {
        QJsonObject inbound = inbounds.at(i).toObject();
        if (inbound.value(kProtocol).toString().compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0 ||
            !isPort(inbound.value(kPort), from))
            continue;
        inbound.insert(kPort, int(to));
        // `inbound` is a copy, so the change is lost unless it is written back, here and into
        // `root` below.
        inbounds.replace(i, inbound);
        moved = true;
    }
    if (!moved)
        return std::nullopt;
    root.insert(kInbounds, inbounds);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
