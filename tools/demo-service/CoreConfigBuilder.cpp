/*
 * Builds the JSON configurations for both ends of a VMess connection as plain values, with no
 * state and no file access. The two ends must agree: a line's port and uuid appear in the client's
 * proxy outbound and again in that line's inbound on the serving side, so a change to either field
 * belongs in both functions. Traffic enters the client core as HTTP on loopback, leaves as VMess
 * to the line, and exits the serving core through a freedom outbound.
 */
#include "CoreConfigBuilder.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// Written out rather than taken from geoip data: the distribution's core ships without those files.
QJsonArray privateRanges() {
    return QJsonArray{u"0.0.0.0/8"_s,      u"10.0.0.0/8"_s,    u"100.64.0.0/10"_s,  u"127.0.0.0/8"_s,
                      u"169.254.0.0/16"_s, u"172.16.0.0/12"_s, u"192.168.0.0/16"_s, u"224.0.0.0/4"_s,
                      u"::1/128"_s,        u"fc00::/7"_s,      u"fe80::/10"_s};
}

QJsonObject log() {
    return QJsonObject{{u"loglevel"_s, u"warning"_s}};
}
} // namespace

QJsonObject CoreConfigBuilder::clientConfig(Mode mode, const LineEndpoint &line) {
    const QJsonObject httpIn{{u"tag"_s, u"http-in"_s},
                             {u"listen"_s, u"127.0.0.1"_s},
                             {u"port"_s, kClientProxyPort},
                             {u"protocol"_s, u"http"_s},
                             {u"settings"_s, QJsonObject{}}};
    const QJsonObject user{{u"id"_s, line.uuid}, {u"alterId"_s, 0}, {u"security"_s, u"auto"_s}};
    const QJsonObject proxy{
        {u"tag"_s, u"proxy"_s},
        {u"protocol"_s, u"vmess"_s},
        {u"settings"_s, QJsonObject{{u"vnext"_s, QJsonArray{QJsonObject{{u"address"_s, line.address},
                                                                        {u"port"_s, line.port},
                                                                        {u"users"_s, QJsonArray{user}}}}}}}};
    const QJsonObject direct{
        {u"tag"_s, u"direct"_s}, {u"protocol"_s, u"freedom"_s}, {u"settings"_s, QJsonObject{}}};

    QJsonArray rules;
    if (mode == Mode::Smart) {
        // With domainStrategy AsIs the core does not resolve names for routing, so this rule
        // catches only destinations given as IP addresses. That is why localhost needs the domain
        // rule below.
        rules.append(QJsonObject{
            {u"type"_s, u"field"_s}, {u"ip"_s, privateRanges()}, {u"outboundTag"_s, u"direct"_s}});
        rules.append(QJsonObject{{u"type"_s, u"field"_s},
                                 {u"domain"_s, QJsonArray{u"full:localhost"_s}},
                                 {u"outboundTag"_s, u"direct"_s}});
    }
    // The first outbound is the default one, so global mode needs no rule at all.
    return QJsonObject{{u"log"_s, log()},
                       {u"inbounds"_s, QJsonArray{httpIn}},
                       {u"outbounds"_s, QJsonArray{proxy, direct}},
                       {u"routing"_s, QJsonObject{{u"domainStrategy"_s, u"AsIs"_s}, {u"rules"_s, rules}}}};
}

QJsonObject CoreConfigBuilder::lineCoreConfig(const QList<LineEndpoint> &lines) {
    QJsonArray inbounds;
    for (const LineEndpoint &line : lines) {
        // The port makes the tag, so 20001 gives "line-20001", and ports must differ between
        // lines. The line's address is not used here: the inbound listens on loopback whatever
        // address clients are told.
        inbounds.append(QJsonObject{
            {u"tag"_s, u"line-%1"_s.arg(line.port)},
            {u"listen"_s, u"127.0.0.1"_s},
            {u"port"_s, line.port},
            {u"protocol"_s, u"vmess"_s},
            {u"settings"_s,
             QJsonObject{{u"clients"_s, QJsonArray{QJsonObject{{u"id"_s, line.uuid}, {u"alterId"_s, 0}}}}}}});
    }
    // No routing rules: the lines may reach this machine too, which the demo's own pages rely on.
    return QJsonObject{{u"log"_s, log()},
                       {u"inbounds"_s, inbounds},
                       {u"outbounds"_s, QJsonArray{QJsonObject{{u"tag"_s, u"out"_s},
                                                               {u"protocol"_s, u"freedom"_s},
                                                               {u"settings"_s, QJsonObject{}}}}}};
}
