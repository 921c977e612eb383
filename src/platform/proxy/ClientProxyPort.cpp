/*
 * Remembers the local proxy port between runs as one number in a JSON file. The default port is
 * stored as the absence of that file, so save() removes it for kDefault and load() falls back to
 * kDefault for content it cannot accept.
 */
#include "platform/proxy/ClientProxyPort.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {
const QString kFileName = QStringLiteral("client-proxy-port.json");
const QString kPortKey = QStringLiteral("port");
} // namespace

ClientProxyPort::ClientProxyPort(const QString &path) : m_file(path) {}

QString ClientProxyPort::besideSavedSetting(const QString &savedSettingPath) {
    if (savedSettingPath.isEmpty())
        return {};
    return QFileInfo(savedSettingPath).absolutePath() + u'/' + kFileName;
}

quint16 ClientProxyPort::load() const {
    const std::optional<QJsonObject> saved = m_file.load();
    if (!saved)
        return kDefault;
    const QJsonValue value = saved->value(kPortKey);
    const qint64 port = value.toInteger(-1);
    // A fraction such as 10809.5 makes toInteger() return -1, which differs from the stored value,
    // so load() returns 10808. A stored 10808 is below the range and gives the same result.
    if (!value.isDouble() || double(port) != value.toDouble() || port < kFirstAlternative ||
        port > kLastAlternative)
        return kDefault;
    return quint16(port);
}

PlatformResult ClientProxyPort::save(quint16 port) const {
    if (port == kDefault)
        return m_file.remove();
    // Refused here because load() would ignore such a port and answer kDefault instead.
    if (port < kFirstAlternative || port > kLastAlternative)
        return PlatformResult::failure(QStringLiteral("port %1 is not one the client moves to").arg(port));
    return m_file.save({{kPortKey, int(port)}});
}
