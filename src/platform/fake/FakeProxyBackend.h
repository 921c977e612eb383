#pragma once

#include "platform/proxy/ProxyBackend.h"

#include <QStringList>

// A proxy setting held in memory as {"on": bool, "host": text, "port": number}, with "automatic": true for
// a setup script or automatic detection. Records each call as
// "read", "set HOST:PORT", "restore", "switchOff"; answers at once, with the preset failures.
class FakeProxyBackend : public ProxyBackend {
public:
    explicit FakeProxyBackend(QString name = QStringLiteral("fake"));

    static QJsonObject setting(bool on, const QString &host, int port);

    QString name() const override { return m_name; }
    void read(QObject *context, ReadDone done) override;
    SystemProxyState stateOf(const QJsonObject &setting) const override;
    void set(const QString &host, quint16 port, const QJsonObject &users, QObject *context,
             Done done) override;
    void restore(const QJsonObject &setting, QObject *context, Done done) override;
    void switchOff(QObject *context, Done done) override;
    // As a backend written part by part: "on" is written either way, "host" and "port" hold the saved
    // value or the client's.
    bool mixesSavedAndOurs(const QJsonObject &setting, const QJsonObject &saved, const QString &host,
                           quint16 port) const override;

    QStringList calls;
    QJsonObject held = setting(false, {}, 0);
    bool readFails = false;
    bool setFails = false;
    bool restoreFails = false;
    // Answers from the event loop, as a backend that runs outside commands does.
    bool answerLater = false;
    // Runs at the start of each writing call, before the setting changes: what a step saw beforehand.
    std::function<void(const QString &call)> beforeWrite;

private:
    void answer(const QString &call, bool fails, const QJsonObject &after, QObject *context,
                const Done &done);
    void deliver(QObject *context, std::function<void()> answer) const;

    QString m_name;
};
