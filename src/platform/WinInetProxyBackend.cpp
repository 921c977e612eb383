/*
 * Carries out reads and writes of the proxy setting through WinInetProxy and turns its wide-string
 * errors into PlatformResult answers. Settings pass between WinINet's form and the saved JSON
 * through WinInetSettingJson. The calls that write end in answer(), and an answer is given before
 * the call returns, so a caller must be ready for that.
 */
#include "platform/WinInetProxyBackend.h"

#include "core/common/DebugLog.h"
#include "platform/WinInetSettingJson.h"
#include "platform/win32/WinInetProxy.h"

namespace {
// Addresses on this machine, and plain host names ("<local>"), never go through the proxy.
const QString kBypass = QStringLiteral("localhost;127.*;[::1];<local>");

// Problems that did not fail the call, one log line each.
void logNotes(const std::wstring &notes) {
    for (const QString &line : QString::fromStdWString(notes).split(u'\n', Qt::SkipEmptyParts))
        DebugLog::write(QStringLiteral("⚠️ ") + line);
}

void answer(const ProxyBackend::Done &done, bool ok, const std::wstring &error, const std::wstring &notes) {
    // Logged first, and even when there is no one to answer, since notes can come with a success
    // too.
    logNotes(notes);
    if (done)
        done(ok ? PlatformResult::success()
                : PlatformResult::failure(QStringLiteral("system proxy setting failed: ") +
                                          QString::fromStdWString(error)));
}
} // namespace

void WinInetProxyBackend::read(QObject *, ReadDone done) {
    std::vector<WinInetProxy::ConnectionSetting> settings;
    std::wstring error;
    const bool ok = WinInetProxy::readAll(settings, error);
    if (!done)
        return;
    if (!ok)
        done(PlatformResult::failure(QStringLiteral("system proxy setting could not be read: ") +
                                     QString::fromStdWString(error)),
             {});
    else
        done(PlatformResult::success(), WinInetSettingJson::toJson(settings));
}

SystemProxyState WinInetProxyBackend::stateOf(const QJsonObject &setting) const {
    // A damaged setting gives the default state, as this signature has no way to report an error.
    const auto settings = WinInetSettingJson::fromJson(setting);
    return settings ? WinInetSettingJson::stateOf(*settings) : SystemProxyState();
}

void WinInetProxyBackend::set(const QString &host, quint16 port, QObject *, Done done) {
    std::wstring error;
    std::wstring notes;
    const std::wstring server = QStringLiteral("%1:%2").arg(host).arg(port).toStdWString();
    const bool ok = WinInetProxy::enable(server, kBypass.toStdWString(), error, notes);
    answer(done, ok, error, notes);
}

void WinInetProxyBackend::restore(const QJsonObject &setting, QObject *, Done done) {
    const auto settings = WinInetSettingJson::fromJson(setting);
    // Preset for the case where fromJson gives nothing: the && below then skips the restore, so
    // nothing else would fill in the reason.
    std::wstring error = L"the saved setting is damaged";
    std::wstring notes;
    const bool ok = settings && WinInetProxy::restore(*settings, error, notes);
    answer(done, ok, error, notes);
}

void WinInetProxyBackend::switchOff(QObject *, Done done) {
    std::wstring error;
    std::wstring notes;
    const bool ok = WinInetProxy::disable(error, notes);
    answer(done, ok, error, notes);
}
