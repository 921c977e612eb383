#pragma once

#include <QString>

#include <functional>

class HostChannel;
class QObject;

// Messages to the native host program on the host channel. Nothing in the client answers them and nothing
// depends on their effect.
class V2rayUtil {
public:
    V2rayUtil() = delete;

    static inline const QString kCloseVpnMessage = QStringLiteral("closeVpn,null");
    static inline const QString kToLogcatMessage = QStringLiteral("toLogcat,null");

    // `done` runs once the (ignored) reply has come; never once `context` is destroyed.
    static void closeVpn(QObject *context, std::function<void()> done = {});
    static void toLogcat(QObject *context, std::function<void()> done = {});

    // The channel the application created; not owned. Without one, messages go to a channel with no
    // receiver, which logs and drops them.
    static void install(HostChannel *channel);
};
