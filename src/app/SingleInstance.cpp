#include "SingleInstance.h"

#include "common/DebugLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const QByteArray kActivate = "activate\n";
}

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains(kActivate.trimmed()))
                    emit activationRequested();
                peer->disconnectFromServer();
            });
        }
    });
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

void SingleInstance::start(std::function<void(Role)> done) {
    m_done = std::move(done);
    connect(&m_probe, &QLocalSocket::connected, this, [this] {
        m_probe.write(kActivate);
        m_probe.flush();
        finish(Role::Secondary);
    });
    connect(&m_probe, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        if (m_done)
            becomePrimary();
    });
    m_probe.connectToServer(m_key);
}

void SingleInstance::becomePrimary() {
    m_probe.abort();
    // Nobody answered: a socket file left by a client that crashed must not keep this one from listening.
    QLocalServer::removeServer(m_key);
    if (!m_server.listen(m_key))
        DebugLog::write(u"单实例监听失败："_s + m_server.errorString());
    finish(Role::Primary);
}

void SingleInstance::finish(Role role) {
    auto done = std::exchange(m_done, nullptr);
    if (done)
        QTimer::singleShot(0, this, [done, role] { done(role); });
}
