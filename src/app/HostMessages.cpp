/*
 * Ties host messages to the root's navigator; the log handler holds a QPointer, so a message
 * arriving after the root is gone does nothing.
 */
#include "app/HostMessages.h"

#include "app/MyApp.h"
#include "connection/HostMessageReceiver.h"
#include "connection/V2rayUtil.h"
#include "ui/kit/Navigator.h"

#include <QPointer>

void HostMessages::receive(HostMessageReceiver &host, MyApp *root) {
    host.setHandler(V2rayUtil::kToLogcatMessage, [root = QPointer<MyApp>(root)] {
        if (root)
            root->navigator()->pushNamed(kLogRoute);
    });
    host.setHandler(V2rayUtil::kCloseVpnMessage, {});
}
