#include "platform/net/LocalPortCheck.h"

#include <QHostAddress>
#include <QTcpServer>

// A bind says it for every address and every owner at once, which the owner lookup cannot.
bool LocalPortCheck::canListen(quint16 port) const {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}
