#pragma once

#include "platform/PlatformResult.h"
#include "platform/proxy/SystemProxy.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class QObject;

// One place where the system keeps a proxy setting (GNOME's settings, KDE's kioslaverc, WinINet). Its
// whole setting, as far as the client changes it, travels as a JSON object so that it can be saved and
// written back exactly. Every `done` may run before the call returns or later, and never once `context`
// is destroyed.
class ProxyBackend {
public:
    using Done = SystemProxy::Done;
    using ReadDone = std::function<void(const PlatformResult &result, const QJsonObject &setting)>;

    virtual ~ProxyBackend() = default;

    // The section of the saved setting that belongs to this backend.
    virtual QString name() const = 0;
    // Everything set() would change, as it is now.
    virtual void read(QObject *context, ReadDone done) = 0;
    // What a setting of read() points at; `known` is false for one that is damaged and must not be
    // written back.
    virtual SystemProxyState stateOf(const QJsonObject &setting) const = 0;
    // `users` is the user's own setting as read() gave it (empty when there is none): its bypass entries
    // stay in the list the client sets.
    virtual void set(const QString &host, quint16 port, const QJsonObject &users, QObject *context,
                     Done done) = 0;
    // Writes a setting of read() back.
    virtual void restore(const QJsonObject &setting, QObject *context, Done done) = 0;
    // Switches the proxy off, for when there is nothing to write back.
    virtual void switchOff(QObject *context, Done done) = 0;
    // Whether each part of `setting` holds either its value in `saved` or what set(host, port) or
    // switchOff() writes: what a write of the client's leaves when it is cut off part way, which is still
    // the client's to give back. Never where every write is whole.
    virtual bool mixesSavedAndOurs(const QJsonObject & /*setting*/, const QJsonObject & /*saved*/,
                                   const QString & /*host*/, quint16 /*port*/) const {
        return false;
    }
};
