#pragma once

#include "platform/CommandRunner.h"
#include "platform/proxy/ProxyBackend.h"

// KDE's proxy setting in kioslaverc, read with kreadconfig and written with kwriteconfig (5 or 6), followed
// by the signal that makes running programs read it again. A saved setting holds each key it writes as
// text, or null where the key was not there.
class KdeProxyBackend : public ProxyBackend {
public:
    // `kwriteconfig` is "kwriteconfig6" or "kwriteconfig5"; the reader of the same version goes with it.
    explicit KdeProxyBackend(QString kwriteconfig);

    QString name() const override { return QStringLiteral("kde"); }
    void read(QObject *context, ReadDone done) override;
    SystemProxyState stateOf(const QJsonObject &setting) const override;
    void set(const QString &host, quint16 port, const QJsonObject &users, QObject *context,
             Done done) override;
    void restore(const QJsonObject &setting, QObject *context, Done done) override;
    void switchOff(QObject *context, Done done) override;
    bool mixesSavedAndOurs(const QJsonObject &setting, const QJsonObject &saved, const QString &host,
                           quint16 port) const override;

    // The commands, in the order they run; a proxy is switched on only once its addresses are whole.
    static QList<CommandRunner::Command> setCommands(const QString &kwriteconfig, const QString &host,
                                                     quint16 port, const QJsonObject &users);
    static QList<CommandRunner::Command> clearCommands(const QString &kwriteconfig);
    // None when the setting is damaged.
    static std::optional<QList<CommandRunner::Command>> restoreCommands(const QString &kwriteconfig,
                                                                        const QJsonObject &setting);

private:
    void readKey(int index, QJsonObject found, QObject *context, ReadDone done) const;
    void run(const QList<CommandRunner::Command> &commands, QObject *context, Done done) const;

    QString m_kwriteconfig;
    QString m_kreadconfig;
};
