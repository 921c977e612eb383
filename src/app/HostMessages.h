#pragma once

#include <QString>

class HostMessageReceiver;
class MyApp;

// What the client does with the messages it sends to the host program, which it is itself.
namespace HostMessages {
inline const QString kLogRoute = QStringLiteral("/log");

// "toLogcat,null" opens the log screen over the current one; "closeVpn,null" is received and logged only,
// as logout has already ended the connection.
void receive(HostMessageReceiver &host, MyApp *root);
} // namespace HostMessages
