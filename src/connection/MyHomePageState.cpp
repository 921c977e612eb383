#include "connection/MyHomePageState.h"

#include "connection/AlternativePort.h"
#include "connection/CoreOutputLogger.h"
#include "connection/ExitCleanup.h"
#include "connection/PortWaiter.h"
#include "connection/ProxyGuard.h"

#include "core/api/ApiPath.h"
#include "core/api/BaseResponse.h"
#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/ConfigSecrets.h"
#include "core/common/DebugLog.h"
#include "core/common/RecordText.h"
#include "core/common/UserFeedback.h"
#include "core/store/StoreKeys.h"

#include "platform/PlatformServices.h"
#include "platform/core/CoreProcess.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <utility>

MyHomePageState::MyHomePageState(PlatformServices &platform, QObject *parent)
    : QObject(parent), m_platform(platform) {
    ExitCleanup::track(this);
    // After sleep a core may have hung or lost its listener: asked at once instead of at the next probe.
    if (m_platform.resumeNotifier)
        connect(m_platform.resumeNotifier.get(), &ResumeNotifier::resumed, this, [this] {
            if (!m_watchdog)
                return;
            DebugLog::write(QStringLiteral("wake from sleep: probing xray"));
            m_watchdog->probeNow();
        });
    readStoredMode();
}

MyHomePageState::~MyHomePageState() {
    ExitCleanup::untrack(this);
    // A core still running here (the application ends, or a core already told to end has not exited yet)
    // is left to end on its own or by the next kill by name; its output keeps being logged until then.
    if (m_ssProcess && m_ssProcess->parent() == this && m_ssProcess->isRunning()) {
        m_ssProcess->disconnect(this);
        m_ssProcess->setParent(QCoreApplication::instance());
        connect(m_ssProcess, &CoreProcess::exited, m_ssProcess, &QObject::deleteLater);
    }
}

// A connect reads the line after this read is answered (the store answers in order), so it uses this mode.
void MyHomePageState::readStoredMode() {
    AppCommon::getStorage(StoreKeys::kV2rayType, this, [this](std::optional<QString> stored) {
        const int mode = stored.value_or(QString()).toInt();
        if (m_modeChosen || (mode != kSmartMode && mode != kGlobalMode) || mode == m_v2rayType)
            return;
        m_v2rayType = mode;
        emit changed();
    });
}

void MyHomePageState::setV2rayType(int mode) {
    m_modeChosen = true;
    AppCommon::setStorage(StoreKeys::kV2rayType, QString::number(mode));
    if (mode == m_v2rayType)
        return;
    m_v2rayType = mode;
    emit changed();
}

// Connect when disconnected, disconnect when connected. A press while either is under way is ignored.
void MyHomePageState::pressBtn() {
    if (m_phase != Phase::Idle)
        return;
    if (m_isConnected) {
        setPhase(Phase::Disconnecting);
        // The end of the process may have ended everything meanwhile.
        const int attempt = m_attempt;
        closeVpn([this, attempt]() {
            if (attempt != m_attempt)
                return;
            m_isConnected = false;
            setPhase(Phase::Idle);
        });
        return;
    }
    setPhase(Phase::Connecting);
    const int attempt = ++m_attempt;
    // Every core ends first, also one left by an earlier run, and also when no line is stored.
    killV2ray([this, attempt]() {
        if (attempt == m_attempt)
            getV2rayInfoAndOpen();
    });
}

void MyHomePageState::useOtherPort() {
    if (m_phase != Phase::Idle || m_isConnected)
        return;
    pressBtn();
    m_otherPortAttempt = m_attempt;
}

void MyHomePageState::getV2rayInfoAndOpen() {
    const int attempt = m_attempt;
    AppCommon::getStorage(StoreKeys::kDefLineId, this, [this, attempt](std::optional<QString> lineId) {
        if (attempt != m_attempt)
            return;
        if (!lineId || lineId->isEmpty()) {
            UserFeedback::current()->showInfo(kNoLineToast);
            finishConnecting();
            emit failureShown(kNoLineToast);
            return;
        }
        getV2rayConfig(*lineId, m_v2rayType);
    });
}

void MyHomePageState::getV2rayConfig(const QString &lineId, int mode) {
    UserFeedback::current()->showLoading(kFetchingOverlay);
    const int attempt = m_attempt;
    // HttpUtils dismisses the overlay when the call ends.
    HttpUtils::instance().get(
        ApiPath(QStringLiteral("//ssr-line/v2rayConfig")).arg(lineId).arg(QString::number(mode)), this,
        [this, attempt](const BaseResponse &response) {
            if (attempt != m_attempt)
                return;
            AppCommon::dealRes(response, [this, response]() { startV2ray(response); });
            if (response.statusCode == 200)
                return;
            finishConnecting();
            // An expired session shows the login screen instead.
            if (response.statusCode != 401 && response.statusCode != 440)
                emit failureShown(response.statusText);
        });
}

void MyHomePageState::startV2ray(const BaseResponse &response) {
    if (!response.data.isString()) {
        failConnecting(kConfigInvalidToast, QStringLiteral("the configuration reply's data is not text"));
        return;
    }
    // Security software quarantining the core is the commonest reason it cannot start; say so.
    if (!m_platform.coreProcesses->executableExists()) {
        const QString path = m_platform.coreProcesses->executablePath();
        failConnecting(kCoreMissingToast.arg(path),
                       QStringLiteral("the core executable is missing: ") + path);
        return;
    }
    checkLocalPort(response.data.toString());
}

// A program already listening on the local port would take the user's traffic, or the core would fail to
// bind; either way the user has to be told who, before anything is written or started. While that program
// holds it, the core can listen on an alternative port instead: when the user asks for it, and on every
// connect after that until the port is free again.
void MyHomePageState::checkLocalPort(const QString &config) {
    if (!m_platform.localPortCheck) {
        launchCore(config, kLocalProxyPort);
        return;
    }
    const int attempt = m_attempt;
    const quint16 port = kLocalProxyPort;
    m_platform.localPortCheck->check(port, this, [=, this](const LocalPortCheck::Result &result) {
        if (attempt != m_attempt)
            return;
        const bool moved = m_platform.systemProxy && m_platform.systemProxy->clientPort() != port;
        switch (result.status) {
        case LocalPortCheck::Result::Status::Free:
            launchCore(config, port);
            return;
        case LocalPortCheck::Result::Status::Taken:
            if (moved || m_otherPortAttempt == attempt) {
                DebugLog::write(QStringLiteral("port %1 is held by another program (%2): the core moves to "
                                               "another port")
                                    .arg(port)
                                    .arg(result.owner.isEmpty() ? QStringLiteral("unknown") : result.owner));
                moveToOtherPort(config);
                return;
            }
            offerOtherPort(result.owner.isEmpty() ? kPortTakenToast.arg(port)
                                                  : kPortTakenByToast.arg(port).arg(displayText(
                                                        plainText(result.owner), kMaxProgramNameChars)),
                           result.detail);
            return;
        case LocalPortCheck::Result::Status::Reserved:
            failConnecting(kPortReservedToast.arg(port), result.detail);
            return;
        }
    });
}

// The port kept from the last move first, so that the system proxy stays where the user last saw it.
void MyHomePageState::moveToOtherPort(const QString &config) {
    const quint16 kept = m_platform.systemProxy ? m_platform.systemProxy->clientPort() : 0;
    const LocalPortCheck &ports = *m_platform.localPortCheck;
    const quint16 port =
        AlternativePort::firstFree([&ports](quint16 candidate) { return ports.canListen(candidate); }, kept,
                                   AlternativePort::inboundPorts(config.toUtf8()));
    if (port == 0) {
        failConnecting(kNoFreePortToast, QStringLiteral("every alternative port is taken"));
        return;
    }
    const auto moved = AlternativePort::withHttpPort(config.toUtf8(), kLocalProxyPort, port);
    if (!moved) {
        failConnecting(kConfigPortToast,
                       QStringLiteral("the configuration has no HTTP inbound on port %1 that could be moved")
                           .arg(kLocalProxyPort));
        return;
    }
    launchCore(QString::fromUtf8(*moved), port);
}

// As a failed connect, with the offer instead of the toast: the screen shows both in one dialog.
void MyHomePageState::offerOtherPort(const QString &message, const QString &detail) {
    DebugLog::write(QStringLiteral("❌ 错误: ") + detail);
    ++m_attempt;
    setPhase(Phase::Idle);
    emit otherPortOffered(message);
    emit failureShown(message);
}

// Every text of a core goes through the secrets of the configuration it was started with.
QString MyHomePageState::withoutSecrets(CoreProcess *process, const QString &text) {
    const auto *logger = process ? process->findChild<CoreOutputLogger *>() : nullptr;
    return logger ? logger->secrets().redact(text) : QString();
}

void MyHomePageState::launchCore(const QString &config, quint16 port) {
    m_localPort = port;
    ConfigSecrets secrets = ConfigSecrets::of(config.toUtf8());
    const QString path = m_platform.coreConfigFile->path();
    DebugLog::write(QStringLiteral("update config") + path);
    const PlatformResult written = m_platform.coreConfigFile->write(config.toUtf8());
    if (!written.ok) {
        failConnecting(kConfigWriteFailedToast, written.error);
        return;
    }
    const int attempt = m_attempt;
    m_coreAskedAttempt = attempt;
    ++m_pendingAnswers;
    const int write = ++m_configWrites;
    m_configCore = nullptr;
    m_platform.coreProcesses->start(path, this, [=, this](const CoreProcesses::Started &started) {
        answered();
        if (!started.process) {
            if (write == m_configWrites)
                removeConfigFile();
            if (attempt == m_attempt)
                failConnecting(kCoreStartFailedToast, started.error);
            return;
        }
        if (write == m_configWrites)
            m_configCore = started.process;
        adoptCore(started.process, attempt, secrets);
        DebugLog::write(QStringLiteral("启动success>>>") + QString::number(started.process->processId()));
        if (attempt != m_attempt) {
            // The attempt was given up (window closing) while the core was being created.
            started.process->kill();
            return;
        }
        waitForCore(attempt);
    });
}

void MyHomePageState::adoptCore(CoreProcess *process, int attempt, const ConfigSecrets &secrets) {
    if (CoreProcess *previous = m_ssProcess) {
        // It was ended by name before this start; it goes once its exit has been seen.
        if (previous->isRunning())
            connect(previous, &CoreProcess::exited, previous, &QObject::deleteLater);
        else
            previous->deleteLater();
    }
    m_ssProcess = process;
    m_ssProcessAttempt = attempt;
    new CoreOutputLogger(process, secrets);
    connect(process, &CoreProcess::exited, this,
            [this, process](int exitCode) { onCoreExited(process, exitCode); });
}

// The proxy is set only once the core accepts on the local port; before that every request of the user
// would fail.
void MyHomePageState::waitForCore(int attempt) {
    m_portWaiter =
        new PortWaiter(QHostAddress::LocalHost, probePort(), m_timing.portPollMs, m_timing.portGiveUpMs, this,
                       [this, attempt](bool accepted) {
                           if (attempt != m_attempt)
                               return;
                           if (!accepted) {
                               failConnecting(kCoreStartFailedToast,
                                              QStringLiteral("nothing accepted on %1:%2 within %3 ms; %4")
                                                  .arg(kLocalProxyHost)
                                                  .arg(probePort())
                                                  .arg(m_timing.portGiveUpMs)
                                                  .arg(lastWords(m_ssProcess)));
                               return;
                           }
                           setSystemProxy(attempt);
                       });
    // The core reports its start on its output: a hint to look at once, confirmed by connecting.
    connect(m_ssProcess, &CoreProcess::standardOutput, m_portWaiter.data(), &PortWaiter::probeNow);
    m_portWaiter->start();
}

void MyHomePageState::setSystemProxy(int attempt) {
    startGuard();
    ++m_pendingAnswers;
    m_platform.systemProxy->set(kLocalProxyHost, m_localPort, this,
                                [this, attempt](const PlatformResult &result) {
                                    answered();
                                    if (attempt != m_attempt) {
                                        // Given up meanwhile (the core died, the window is closing): a proxy
                                        // that got set must not stay, nor the part a failed set wrote.
                                        if (!m_isConnected)
                                            clearProxyInBackground();
                                        return;
                                    }
                                    if (!result.ok) {
                                        // A setter may fail after writing part of the setting (one
                                        // desktop of two, the LAN but not a dial-up entry).
                                        clearProxyInBackground();
                                        failConnecting(kProxySetFailedToast, result.error);
                                        return;
                                    }
                                    m_isConnected = true;
                                    setPhase(Phase::Idle);
                                });
}

void MyHomePageState::onCoreExited(CoreProcess *process, int exitCode) {
    if (process == m_configCore) {
        m_configCore = nullptr;
        removeConfigFile();
    }
    if (process != m_ssProcess)
        return;
    if (m_phase == Phase::Connecting) {
        if (m_ssProcessAttempt != m_attempt)
            return;
        const QString line = coreErrorLine(process);
        failConnecting(line.isEmpty()
                           ? kCoreStartFailedToast
                           : kCoreFailedWithLineToast.arg(displayText(plainText(line), kMaxCoreLineChars)),
                       QStringLiteral("xray exited with code %1 while starting; %2")
                           .arg(exitCode)
                           .arg(lastWords(process)));
        return;
    }
    if (m_phase != Phase::Idle || !m_isConnected)
        return; // ended on purpose
    dropConnection(kConnectionEndedToast,
                   QStringLiteral("xray exited on its own with code %1 while connected; %2")
                       .arg(exitCode)
                       .arg(lastWords(process)));
}

// The user learns at once; the disconnected look waits until the user's own proxy setting is back (or
// its failure was told), since until then the system still points at the dead port.
void MyHomePageState::dropConnection(const QString &toast, const QString &detail) {
    DebugLog::write(QStringLiteral("❌ 错误: ") + detail);
    if (m_ssProcess && m_ssProcess->isRunning())
        m_ssProcess->kill();
    setPhase(Phase::Disconnecting);
    UserFeedback::current()->showError(toast);
    emit failureShown(toast);
    // The end of the process may have ended everything meanwhile.
    const int attempt = m_attempt;
    clearProxyInBackground([this, attempt] {
        if (attempt != m_attempt)
            return;
        m_isConnected = false;
        setPhase(Phase::Idle);
    });
}

// Watching runs exactly while the connection is up and nothing else is under way.
void MyHomePageState::updateWatching() {
    if (!m_isConnected || m_phase != Phase::Idle || !m_watchWhileConnected) {
        delete m_watchdog;
        delete m_proxyGuard;
        return;
    }
    if (!m_watchdog) {
        m_watchdog = new CoreWatchdog(probePort(), m_watchdogTiming, this);
        // Queued: the drop deletes the watchdog, which is still answering its probe.
        connect(
            m_watchdog, &CoreWatchdog::unresponsive, this,
            [this](const QString &why) {
                if (m_isConnected && m_phase == Phase::Idle)
                    dropConnection(kCoreUnresponsiveToast, QStringLiteral("xray hangs: ") + why);
            },
            Qt::QueuedConnection);
        m_watchdog->start();
    }
    if (!m_proxyGuard && m_platform.proxySettingWatch && m_platform.systemProxy) {
        auto *guard = new ProxyGuard(*m_platform.systemProxy, *m_platform.proxySettingWatch, kLocalProxyHost,
                                     m_localPort, this);
        connect(guard, &ProxyGuard::changedElsewhere, this, &MyHomePageState::proxyChangedElsewhere);
        m_proxyGuard = guard;
    }
}

void MyHomePageState::reapplyProxy() {
    if (!m_isConnected || m_phase != Phase::Idle)
        return;
    startGuard();
    ++m_pendingAnswers;
    m_platform.systemProxy->reapply(kLocalProxyHost, m_localPort, this, [this](const PlatformResult &result) {
        answered();
        if (!result.ok) {
            DebugLog::write(QStringLiteral("❌ 错误: ") + result.error);
            UserFeedback::current()->showError(kProxyReapplyFailedToast);
            return;
        }
        if (m_isConnected)
            UserFeedback::current()->showSuccess(kProxyReappliedToast);
    });
}

// Nothing of a failed attempt stays behind: a started core is ended; the proxy was never set.
void MyHomePageState::failConnecting(const QString &toast, const QString &detail) {
    DebugLog::write(QStringLiteral("❌ 错误: ") + detail);
    ++m_attempt;
    delete m_portWaiter;
    if (m_ssProcess && m_ssProcess->isRunning())
        m_ssProcess->kill();
    setPhase(Phase::Idle);
    UserFeedback::current()->showError(toast);
    emit failureShown(toast);
}

void MyHomePageState::finishConnecting() {
    if (m_phase == Phase::Connecting)
        setPhase(Phase::Idle);
}

// `done` runs once both are over: the delay, after which the core is ended, and the clear, so that the
// disconnected look never comes before the user's own proxy setting is back (or its failure was told).
void MyHomePageState::closeVpn(std::function<void()> done) {
    UserFeedback::current()->showLoading(kDisconnectOverlay);
    auto remaining = std::make_shared<int>(2);
    auto stepDone = [this, remaining, done = std::move(done)]() {
        if (--*remaining > 0)
            return;
        UserFeedback::current()->dismissLoading();
        if (done)
            done();
    };
    clearProxyInBackground(stepDone);
    QTimer::singleShot(m_timing.disconnectDelayMs, this, [this, stepDone]() {
        if (m_ssProcess)
            m_ssProcess->kill();
        stepDone();
    });
}

// A failure is told to the user, since the system would stay pointed at a dead port. `cleared` runs after
// either.
void MyHomePageState::clearProxyInBackground(std::function<void()> cleared) {
    ++m_pendingAnswers;
    const int writes = m_proxyWrites;
    m_platform.systemProxy->clear(this,
                                  [this, writes, cleared = std::move(cleared)](const PlatformResult &result) {
                                      answered();
                                      releaseGuard(writes, result);
                                      if (!result.ok) {
                                          DebugLog::write(QStringLiteral("❌ 错误: ") + result.error);
                                          UserFeedback::current()->showError(kProxyClearFailedToast);
                                      }
                                      if (cleared)
                                          cleared();
                                  });
}

// From the first write of the system proxy until the user's setting is back, a guard gives the network
// back if the client dies. Without one the connection still goes ahead: the next start repairs the setting.
void MyHomePageState::startGuard() {
    ++m_proxyWrites;
    if (!m_platform.connectionGuard)
        return;
    const PlatformResult started = m_platform.connectionGuard->start();
    if (!started.ok)
        DebugLog::write(QStringLiteral("❌ 错误: ") + started.error);
}

// Only a clear that no write of the client's setting followed: writes answer in the order they were asked.
// After a failed clear the setting may still be the client's, and the guard stays for it.
void MyHomePageState::releaseGuard(int writesBeforeClear, const PlatformResult &cleared) {
    if (cleared.ok && writesBeforeClear == m_proxyWrites && m_platform.connectionGuard)
        m_platform.connectionGuard->release();
}

void MyHomePageState::removeConfigFile() {
    const PlatformResult removed = m_platform.coreConfigFile->remove();
    if (!removed.ok)
        DebugLog::write(QStringLiteral("❌ 错误: ") + removed.error);
}

void MyHomePageState::killV2ray(std::function<void()> done) {
    m_platform.coreProcesses->killAll(this, [this, done](const CommandResult &result) {
        if (!result.started)
            DebugLog::write(QStringLiteral("❌ 错误: ") + result.error);
        else if (result.exitCode == 0)
            DebugLog::write(QStringLiteral("✅ xray.exe 已被终止"));
        else
            DebugLog::write(QStringLiteral("⚠️ 结束失败：") + result.standardError);
        // No core is left to read the configuration (one that outlived the kill read it at its start).
        m_configCore = nullptr;
        removeConfigFile();
        if (done)
            done();
    });
}

void MyHomePageState::cleanUpBeforeClose(std::function<void(bool cleared)> done) {
    // A connect under way is given up; its late answers are dropped.
    ++m_attempt;
    delete m_portWaiter;
    setPhase(Phase::Closing);
    killV2ray([this, done]() {
        const int writes = m_proxyWrites;
        m_platform.systemProxy->clear(this, [this, writes, done](const PlatformResult &result) {
            releaseGuard(writes, result);
            if (!result.ok)
                DebugLog::write(QStringLiteral("❌ 错误: ") + result.error);
            // Every core has ended, whatever became of the proxy.
            m_isConnected = false;
            setPhase(Phase::Idle);
            if (done)
                done(result.ok);
        });
    });
}

void MyHomePageState::endConnection(std::function<void()> done) {
    switch (m_phase) {
    case Phase::Disconnecting:
    case Phase::Closing:
        m_whenIdle.append(std::move(done));
        return;
    case Phase::Connecting: {
        const bool coreAsked = m_coreAskedAttempt == m_attempt;
        // Late answers of the attempt are dropped; a core or a proxy they still bring is undone there.
        ++m_attempt;
        delete m_portWaiter;
        if (!coreAsked) {
            setPhase(Phase::Idle);
            if (done)
                done();
            return;
        }
        break;
    }
    case Phase::Idle:
        if (!m_isConnected) {
            if (done)
                done();
            return;
        }
        break;
    }
    setPhase(Phase::Disconnecting);
    closeVpn([this, done = std::move(done)]() {
        auto finish = [this, done]() {
            m_isConnected = false;
            setPhase(Phase::Idle);
            if (done)
                done();
        };
        // What comes next (the login screen, the next account) must find the core gone, not going.
        if (m_ssProcess && m_ssProcess->isRunning())
            connect(m_ssProcess, &CoreProcess::exited, this, finish, Qt::SingleShotConnection);
        else
            finish();
    });
}

void MyHomePageState::endConnectionAndDispose() {
    setParent(QCoreApplication::instance());
    endConnection([this]() {
        m_disposeWhenQuiet = true;
        if (m_pendingAnswers == 0)
            deleteLater();
    });
}

bool MyHomePageState::endNow() {
    const bool coreRunning = m_ssProcess && m_ssProcess->isRunning();
    // A clear that no connection waits for (of the stale proxy found at start, of a failed connect's part
    // set) may still be writing the user's setting back: it is finished now, not cut off half-way.
    const bool proxyWriting = m_platform.systemProxy->writing();
    if (!m_isConnected && m_phase == Phase::Idle && !coreRunning && !proxyWriting)
        return true;
    // Whatever was under way is given up; its late answers are dropped.
    ++m_attempt;
    delete m_portWaiter;
    if (coreRunning)
        m_ssProcess->kill();
    const PlatformResult cleared = m_platform.systemProxy->clearNow();
    releaseGuard(m_proxyWrites, cleared);
    if (!cleared.ok)
        DebugLog::write(QStringLiteral("❌ 错误: ") + cleared.error);
    removeConfigFile();
    m_isConnected = false;
    setPhase(Phase::Idle);
    return cleared.ok;
}

void MyHomePageState::answered() {
    --m_pendingAnswers;
    if (m_disposeWhenQuiet && m_pendingAnswers == 0)
        deleteLater();
}

void MyHomePageState::setPhase(Phase phase) {
    m_phase = phase;
    updateWatching();
    emit changed();
    if (phase != Phase::Idle)
        return;
    const auto waiting = std::exchange(m_whenIdle, {});
    for (const auto &done : waiting) {
        if (done)
            done();
    }
}

// What the core said last about a failure: its own error report on standard output, else the last line
// of its standard error; empty when nothing of it may be shown.
QString MyHomePageState::coreErrorLine(CoreProcess *process) const {
    if (!process)
        return {};
    const auto *logger = process->findChild<CoreOutputLogger *>();
    const QString reported = logger ? logger->lastErrorLine() : QString();
    return reported.isEmpty() ? withoutSecrets(process, process->lastErrorLine()) : reported;
}

QString MyHomePageState::lastWords(CoreProcess *process) const {
    if (!process)
        return QStringLiteral("no core");
    const auto *logger = process->findChild<CoreOutputLogger *>();
    if (!logger || !logger->secrets().known())
        return QStringLiteral("the core's output is withheld: its configuration could not be read whole");
    const QString err = withoutSecrets(process, process->lastErrorLine());
    return QStringLiteral("last output: \"%1\", last error output: \"%2\"").arg(logger->lastLine(), err);
}
