#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback port that nothing listens on: taken from the system, then released.
inline quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Whether something accepts connections on a loopback port now.
inline bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(300);
}
