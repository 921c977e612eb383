#include "app/SingleInstance.h"

#include "core/common/DebugLog.h"
#include "platform/session/PeerUser.h"
#include "ui/kit/AppWindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const QByteArray kActivate = "activate\n";
// The same request again after a primary hung up without a word. A primary that does not answer (of an
// earlier build) does not know it, so its window is brought forward once per start, not at every retry.
const QByteArray kActivateAgain = "show\n";
const QByteArray kShown = "shown\n";
} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent), m_lock(InstanceLock::create(key)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answerLaterLaunches);
    connect(&m_probe, &QLocalSocket::connected, this, &SingleInstance::askThePrimary);
    connect(&m_probe, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        if (m_done)
            primaryDidNotAnswer();
    });
    connect(&m_probe, &QLocalSocket::readyRead, this, [this] {
        if (m_done && m_probe.readAll().contains(kShown.trimmed())) {
            m_answerWait.stop();
            finish(Role::Secondary);
        }
    });
    m_answerWait.setSingleShot(true);
    connect(&m_answerWait, &QTimer::timeout, this, [this] {
        m_probe.abort();
        if (m_done)
            primaryDidNotAnswer();
    });
}

void SingleInstance::serve(AppWindow *window) {
    m_window = window;
    connect(this, &SingleInstance::activationRequested, window, &AppWindow::bringToFront);
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

QString SingleInstance::defaultKey() {
    // Per user: the home directory tells users apart on every system, and hashing keeps the name short
    // and free of characters a socket name cannot hold.
    const QByteArray home = QDir::homePath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(16);
    return u"norvel-client-"_s + QString::fromLatin1(digest);
}

QString SingleInstance::serverName(const QString &key) {
    return InstanceLock::create(key)->serverName();
}

void SingleInstance::start(std::function<void(Role)> done) {
    m_done = std::move(done);
    tryLock();
}

void SingleInstance::tryLock() {
    QString error;
    switch (m_lock->tryLock(error)) {
    case InstanceLock::State::Acquired:
        becomePrimary();
        return;
    case InstanceLock::State::HeldByAnother:
        m_probe.abort();
        m_name = m_lock->serverName();
        // The holder has not said where it listens (yet): asked again, as for one that does not answer.
        if (m_name.isEmpty()) {
            primaryDidNotAnswer();
            return;
        }
        m_probe.connectToServer(m_name);
        return;
    case InstanceLock::State::Failed:
        DebugLog::write(u"单实例启动失败："_s + error);
        finish(Role::Failed);
        return;
    }
}

// The holder may still be starting, or be a repair run that ends in a while: the lock is asked again as
// long as it stays held. A start that cannot tell fails (non-zero exit) rather than end as if a client ran.
void SingleInstance::primaryDidNotAnswer() {
    m_answerWait.stop();
    // The socket may report its end after the wait for the answer gave up: one retry is enough.
    if (m_retryPending)
        return;
    if (!m_waiting.isValid())
        m_waiting.start();
    if (m_waiting.elapsed() < m_lockWait.count()) {
        m_retryPending = true;
        QTimer::singleShot(kRetryMs, this, [this] {
            m_retryPending = false;
            if (m_done)
                tryLock();
        });
        return;
    }
    DebugLog::write(
        u"单实例启动失败：已有实例在运行，但%1 秒内没有应答："_s.arg(m_lockWait.count() / 1000.0) +
        m_probe.errorString());
    finish(Role::Failed);
}

void SingleInstance::askThePrimary() {
    if (!peerIsThisUser(m_probe.socketDescriptor(), false)) {
        DebugLog::write(u"单实例启动失败：套接字属于其他用户："_s + m_name);
        m_probe.abort();
        finish(Role::Failed);
        return;
    }
    m_probe.write(m_asked ? kActivateAgain : kActivate);
    m_probe.flush();
    m_asked = true;
    // Only the primary's word ends this start: a primary that is ending, or that ends before it reads the
    // request, says nothing, and this start waits for it to be gone.
    m_answerWait.start(kAnswerMs);
}

void SingleInstance::answerLaterLaunches() {
    while (QLocalSocket *peer = m_server.nextPendingConnection()) {
        if (!peerIsThisUser(peer->socketDescriptor(), true)) {
            DebugLog::write(u"单实例：拒绝其他用户的连接"_s);
            peer->abort();
            peer->deleteLater();
            continue;
        }
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            const QByteArray request = peer->readAll();
            const bool asked =
                request.contains(kActivate.trimmed()) || request.contains(kActivateAgain.trimmed());
            if (asked && !(m_window && m_window->isEnding())) {
                emit activationRequested();
                peer->write(kShown);
            }
            peer->disconnectFromServer();
        });
    }
}

void SingleInstance::becomePrimary() {
    m_probe.abort();
    m_name = m_lock->serverName();
    // With the lock held no other client listens: a socket file left by one that crashed must not keep
    // this one from listening. It lies in this user's own folder, so it is this user's to remove.
    if (!m_name.isEmpty())
        QLocalServer::removeServer(m_name);
    // The lock alone keeps a second client out: one that cannot listen still runs, and a later start
    // waits for the lock instead of coming to it.
    if (m_name.isEmpty() || !m_server.listen(m_name))
        DebugLog::write(u"单实例监听失败，后来的启动无法唤起本窗口："_s +
                        (m_name.isEmpty() ? u"没有监听的位置"_s : m_server.errorString()));
    finish(Role::Primary);
}

void SingleInstance::finish(Role role) {
    auto done = std::exchange(m_done, nullptr);
    if (done)
        QTimer::singleShot(0, this, [done, role] { done(role); });
}
