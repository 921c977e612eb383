#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

// A minimal HTTP/1.1 server on 127.0.0.1 with a port the system chooses. It records every request with
// its headers in the order they arrived, and answers each with what the handler returns.
class TestHttpServer {
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    struct Request {
        QByteArray method;
        QByteArray target; // as sent, still percent-encoded
        Headers headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const {
            for (const auto &[key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
        bool hasHeader(const QByteArray &name) const {
            for (const auto &entry : headers)
                if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        Headers headers;
        bool neverAnswer = false;
        int delayMs = 0; // answers arrive out of the order of their requests
    };
    using Handler = std::function<Reply(const Request &)>;

    static Reply json(const QByteArray &body, int status = 200) { return {status, body, {}, false}; }

    explicit TestHttpServer(Handler handler = {}) : m_handler(std::move(handler)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket, buffer] { onData(socket, *buffer); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Listens on `address` instead, on a new port the system chooses.
    bool listenOn(const QHostAddress &address) {
        m_server.close();
        return m_server.listen(address, 0);
    }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/ssr").arg(port()); }
    const QList<Request> &requests() const { return m_requests; }

private:
    void onData(QTcpSocket *socket, QByteArray &buffer) {
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.clear();
        m_requests.append(request);
        const Reply reply = m_handler ? m_handler(request) : json(R"({"statusCode":200,"data":"ok"})");
        if (reply.neverAnswer)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        out += "Content-Type: application/json\r\nConnection: close\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        out += "\r\n" + reply.body;
        const auto send = [socket, out] {
            socket->write(out);
            socket->disconnectFromHost();
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, send);
        else
            send();
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
};
