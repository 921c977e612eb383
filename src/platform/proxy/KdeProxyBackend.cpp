#include "platform/proxy/KdeProxyBackend.h"

#include "platform/proxy/ProxyBypass.h"

#include <QPointer>
#include <QProcess>
#include <QUrl>

#include <memory>

using Command = CommandRunner::Command;

namespace {
const QString kKioConfig = QStringLiteral("kioslaverc");
const QString kKioGroup = QStringLiteral("Proxy Settings");
const QString kProxyType = QStringLiteral("ProxyType");
const QString kHttpProxy = QStringLiteral("httpProxy");
const QString kHttpsProxy = QStringLiteral("httpsProxy");
const QString kNoProxyFor = QStringLiteral("NoProxyFor");
// Every key set() writes; the switch last.
const QStringList kKeys = {kHttpProxy, kHttpsProxy, kNoProxyFor, kProxyType};
// ProxyType of a manually entered proxy.
const QString kManualType = QStringLiteral("1");
const QString kOffType = QStringLiteral("0");
// A setup script, automatic detection, the environment's variables.
const QStringList kAutomaticTypes = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
// kreadconfig prints its default for a key that is not there; this one tells such a key from an empty one.
const QString kAbsent = QStringLiteral("\x1Fnorvel:absent\x1F");

QStringList keyArguments(const QString &key) {
    return {QStringLiteral("--file"), kKioConfig, QStringLiteral("--group"), kKioGroup,
            QStringLiteral("--key"),  key};
}

Command writeKey(const QString &kwriteconfig, const QString &key, const QString &value) {
    return {kwriteconfig, keyArguments(key) << value};
}

Command deleteKey(const QString &kwriteconfig, const QString &key) {
    return {kwriteconfig, keyArguments(key) << QStringLiteral("--delete") << QString()};
}

// Running KDE programs read kioslaverc again on this signal.
Command reparse() {
    return {QStringLiteral("dbus-send"),
            {QStringLiteral("--type=signal"), QStringLiteral("/KIO/Scheduler"),
             QStringLiteral("org.kde.KIO.Scheduler.reparseSlaveConfiguration"), QStringLiteral("string:")}};
}

// The user's exceptions, then the local network.
QString noProxyFor(const QJsonObject &users) {
    return ProxyBypass::merged(users.value(kNoProxyFor).toString(), u',', ProxyBypass::kde());
}

// What set() writes over the user's setting `users`, key by key in the order of kKeys.
QList<std::pair<QString, QString>> setValues(const QString &host, quint16 port, const QJsonObject &users) {
    const QString address = QStringLiteral("http://%1 %2").arg(host).arg(port);
    return {{kHttpProxy, address},
            {kHttpsProxy, address},
            {kNoProxyFor, noProxyFor(users)},
            {kProxyType, kManualType}};
}

PlatformResult failureOf(const CommandResult &result) {
    return PlatformResult::failure(QStringLiteral("KDE proxy setting failed: ") + result.failureText());
}

// "http://host port" as kioslaverc writes it, or "http://host:port" as a user may type it.
void parseAddress(const QString &text, SystemProxyState &state) {
    QString address = text.trimmed();
    const qsizetype space = address.lastIndexOf(u' ');
    QString portText;
    if (space > 0) {
        portText = address.mid(space + 1);
        address = address.left(space).trimmed();
    }
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("http://"));
    const QUrl url(address);
    state.host = url.host();
    bool ok = false;
    const uint port = portText.isEmpty() ? uint(url.port(0)) : portText.toUInt(&ok);
    state.port = (portText.isEmpty() || ok) && port <= 0xFFFF ? quint16(port) : 0;
}
} // namespace

KdeProxyBackend::KdeProxyBackend(QString kwriteconfig)
    : m_kwriteconfig(std::move(kwriteconfig)),
      m_kreadconfig(
          QString(m_kwriteconfig).replace(QStringLiteral("kwriteconfig"), QStringLiteral("kreadconfig"))) {}

QList<Command> KdeProxyBackend::setCommands(const QString &kwriteconfig, const QString &host, quint16 port,
                                            const QJsonObject &users) {
    QList<Command> commands;
    for (const auto &[key, value] : setValues(host, port, users))
        commands << writeKey(kwriteconfig, key, value);
    return commands << reparse();
}

QList<Command> KdeProxyBackend::clearCommands(const QString &kwriteconfig) {
    return {writeKey(kwriteconfig, kProxyType, kOffType), reparse()};
}

// The switch goes off first and takes its saved value last: the addresses change under a proxy that is off,
// so a setting cut off on the way is never a proxy that is on with half of each address.
std::optional<QList<Command>> KdeProxyBackend::restoreCommands(const QString &kwriteconfig,
                                                               const QJsonObject &setting) {
    QList<Command> commands{writeKey(kwriteconfig, kProxyType, kOffType)};
    for (const QString &key : kKeys) {
        const QJsonValue value = setting.value(key);
        if (value.isNull())
            commands << deleteKey(kwriteconfig, key);
        else if (value.isString())
            commands << writeKey(kwriteconfig, key, value.toString());
        else
            return std::nullopt;
    }
    return commands << reparse();
}

// One kreadconfig per key, one after the other. CommandRunner drops standard output, so the reads use
// their own process.
void KdeProxyBackend::read(QObject *context, ReadDone done) {
    readKey(0, {}, context, std::move(done));
}

void KdeProxyBackend::readKey(int index, QJsonObject found, QObject *context, ReadDone done) const {
    if (index == kKeys.size()) {
        if (done)
            done(PlatformResult::success(), found);
        return;
    }
    auto *process = new QProcess(context);
    auto answered = std::make_shared<bool>(false);
    const QPointer<QObject> guard(context);
    const QString key = kKeys.at(index);
    auto fail = [process, answered, guard, done](const QString &why) {
        if (*answered || !guard)
            return;
        *answered = true;
        process->deleteLater();
        if (done)
            done(PlatformResult::failure(QStringLiteral("KDE proxy setting could not be read: ") + why), {});
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            fail(process->program() + QStringLiteral(": ") + process->errorString());
    });
    QObject::connect(
        process, &QProcess::finished, process,
        [this, process, answered, guard, index, found, context, done, key,
         fail](int exitCode, QProcess::ExitStatus status) mutable {
            if (*answered || !guard)
                return;
            if (status != QProcess::NormalExit || exitCode != 0) {
                const QString detail = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                fail(QStringLiteral("%1 exited with code %2").arg(process->program()).arg(exitCode) +
                     (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
                return;
            }
            *answered = true;
            process->deleteLater();
            QString value = QString::fromUtf8(process->readAllStandardOutput());
            // kreadconfig ends the value with one line end.
            if (value.endsWith(u'\n'))
                value.chop(1);
            found.insert(key, value == kAbsent ? QJsonValue(QJsonValue::Null) : QJsonValue(value));
            readKey(index + 1, found, context, done);
        });
    process->start(m_kreadconfig, keyArguments(key) << QStringLiteral("--default") << kAbsent);
    CommandRunner::finishIfSynchronous(process);
}

// The keys are written one command at a time, so a set or a restore cut off between two leaves some keys
// of each, and the switch may be off from the restore's first step.
bool KdeProxyBackend::mixesSavedAndOurs(const QJsonObject &setting, const QJsonObject &saved,
                                        const QString &host, quint16 port) const {
    for (const auto &[key, ours] : setValues(host, port, saved)) {
        const QJsonValue now = setting.value(key);
        if (now == saved.value(key))
            continue;
        const QString text = now.toString();
        if (!now.isString() || (text != ours && !(key == kProxyType && text == kOffType)))
            return false;
    }
    return true;
}

SystemProxyState KdeProxyBackend::stateOf(const QJsonObject &setting) const {
    SystemProxyState state;
    for (const QString &key : kKeys) {
        const QJsonValue value = setting.value(key);
        if (!value.isNull() && !value.isString())
            return state;
    }
    state.known = true;
    const QString type = setting.value(kProxyType).toString().trimmed();
    state.enabled = type == kManualType;
    state.automatic = kAutomaticTypes.contains(type);
    parseAddress(setting.value(kHttpProxy).toString(), state);
    return state;
}

void KdeProxyBackend::set(const QString &host, quint16 port, const QJsonObject &users, QObject *context,
                          Done done) {
    run(setCommands(m_kwriteconfig, host, port, users), context, std::move(done));
}

void KdeProxyBackend::restore(const QJsonObject &setting, QObject *context, Done done) {
    const auto commands = restoreCommands(m_kwriteconfig, setting);
    if (!commands) {
        if (done)
            done(PlatformResult::failure(
                QStringLiteral("KDE proxy setting failed: the saved setting is damaged")));
        return;
    }
    run(*commands, context, std::move(done));
}

void KdeProxyBackend::switchOff(QObject *context, Done done) {
    run(clearCommands(m_kwriteconfig), context, std::move(done));
}

void KdeProxyBackend::run(const QList<Command> &commands, QObject *context, Done done) const {
    CommandRunner::runSequence(commands, context, [done](const CommandResult &result) {
        if (done)
            done(result.succeeded() ? PlatformResult::success() : failureOf(result));
    });
}
