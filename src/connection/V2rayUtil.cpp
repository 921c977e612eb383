/*
 * Sends two fixed messages through the installed channel, or through a fallback when there is
 * none.
 */
#include "connection/V2rayUtil.h"

#include "platform/system/HostChannel.h"

namespace {
HostChannel *g_channel = nullptr;

HostChannel &channel() {
    if (g_channel)
        return *g_channel;
    // Created at the first send without an installed channel. A later install() still takes
    // effect, since g_channel is looked at first on every send.
    static const std::unique_ptr<HostChannel> unattended = HostChannel::create();
    return *unattended;
}
} // namespace

void V2rayUtil::install(HostChannel *hostChannel) {
    g_channel = hostChannel;
}

void V2rayUtil::closeVpn(QObject *context, std::function<void()> done) {
    channel().send(kCloseVpnMessage, context, std::move(done));
}

void V2rayUtil::toLogcat(QObject *context, std::function<void()> done) {
    channel().send(kToLogcatMessage, context, std::move(done));
}
