/*
 * Runs the local HTTP server and ties the database, the API and the line core together. The
 * constructor connects the signals and adds the routes; after that open() must come before
 * requests are served or startLineCore() is called, as both read the database. listen() gives the
 * API its base address once the port is known. API requests are turned into an ApiRequest and
 * answered by m_api, while the payment routes call the API and render the result with DemoPages.
 * Messages from the API and the line core leave through consoleLine.
 */
#include "DemoService.h"

#include "DemoPages.h"
#include "core/common/BuildSettings.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
const QByteArray kHtml = "text/html; charset=utf-8"_ba;
const QByteArray kPng = "image/png"_ba;
// handleApi() cuts this prefix off by its length, so it has to agree with the "/ssr/" route in
// addRoutes().
const QString kApiPrefix = u"/ssr/"_s;
constexpr int kForgetExpiredSessionsDays = 7;

QHttpServerResponse html(const QByteArray &body) {
    return QHttpServerResponse(kHtml, body);
}

// The reply is labelled as PNG whatever the path, so use it for PNG files only. A file that cannot
// be opened gives a 404.
QHttpServerResponse resourceFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(kPng, file.readAll());
}
} // namespace

// m_api keeps a reference to m_db, not a copy, so m_db has to live as long as m_api does.
DemoService::DemoService(const ServiceOptions &options, QObject *parent)
    : QObject(parent), m_options(options), m_api(m_db, options) {
    connect(&m_api, &DemoApi::consoleLine, this, &DemoService::consoleLine);
    connect(&m_lineCore, &LineCore::outputLine, this,
            [this](const QString &line) { emit consoleLine(u"line core: "_s + line); });
    connect(&m_lineCore, &LineCore::exited, this,
            [this](int code) { emit consoleLine(u"line core exited with code %1"_s.arg(code)); });
    addRoutes();
}

DemoService::~DemoService() = default;

// GenericDataLocation is the user's data folder without an application name, so the path does not
// change with the name the program runs under.
QString DemoService::defaultDatabasePath() {
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/norvel-demo-service"_s;
    return dir + u"/demo.sqlite"_s;
}

bool DemoService::open(QString *error) {
    QString path = u":memory:"_s;
    if (!m_options.memory) {
        path = m_options.dbPath.isEmpty() ? defaultDatabasePath() : m_options.dbPath;
        // A relative --db path is resolved against the current directory here.
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            *error = u"cannot create the folder of "_s + path;
            return false;
        }
        // The database holds password hashes and session digests: keep other users out of our own folder
        // (a folder given with --db is the user's to set up).
        if (m_options.dbPath.isEmpty())
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    m_databasePath = path;
    if (!m_db.open(path, m_options.clock(), m_options.lineBasePort, error))
        return false;
    // Sessions long past their end only take space; a recently expired one still answers "expired".
    const qint64 forgetBefore = m_options.clock().addDays(-kForgetExpiredSessionsDays).toMSecsSinceEpoch();
    // With a limit of 7 days, a session that ended 3 days ago stays and one that ended 8 days ago
    // goes. The results of both deletes are ignored, because a failed cleanup is no reason to
    // refuse the start.
    m_db.exec(u"DELETE FROM sessions WHERE expires_ms < ?"_s, {forgetBefore});
    // Sign-up codes get no such grace period: they go as soon as their end has passed.
    m_db.exec(u"DELETE FROM signup_codes WHERE expires_ms < ?"_s, {m_options.clock().toMSecsSinceEpoch()});
    return true;
}

// Binds to the loopback address only, so other machines cannot connect. With port 0 the system
// picks a free port; the return value is the real one, and 0 means failure.
quint16 DemoService::listen(QString *error) {
    m_port = m_server.listen(QHostAddress::LocalHost, m_options.port);
    if (m_port == 0) {
        *error = u"cannot listen on 127.0.0.1:%1"_s.arg(m_options.port);
        return 0;
    }
    // Uses the port actually bound rather than the option, which may be 0. Payment addresses start
    // with this text, so it has to be set before orders are made.
    m_api.setBaseUrl(u"http://127.0.0.1:%1"_s.arg(m_port));
    return m_port;
}

// Returns true without starting anything when the line core is switched off, so true does not
// prove that it runs.
bool DemoService::startLineCore(QString *error) {
    if (!m_options.lineCore)
        return true;
    const QString launcher = LineCore::findLauncher(m_options.corePath);
    if (launcher.isEmpty()) {
        *error = u"core launcher not found: run scripts/setup in the repository, or pass --core PATH"_s;
        return false;
    }
    // One port is chosen for each active line, so the list passed to setActiveLinePorts() has the
    // same length as activeLines().
    const qsizetype count = m_api.activeLines().size();
    QList<quint16> ports;
    if (m_options.lineBasePort == 0) {
        // Hold every port until all are chosen so that no two lines get the same one.
        std::vector<std::unique_ptr<QTcpServer>> probes;
        for (qsizetype i = 0; i < count; ++i) {
            // The probes close at the end of this block, which frees the ports again before the
            // line core is started on them.
            auto probe = std::make_unique<QTcpServer>();
            if (!probe->listen(QHostAddress::LocalHost, 0)) {
                *error = u"no free port for the lines"_s;
                return false;
            }
            ports.append(probe->serverPort());
            probes.push_back(std::move(probe));
        }
    } else {
        for (qsizetype i = 0; i < count; ++i)
            ports.append(quint16(m_options.lineBasePort + i));
    }
    // The ports are stored before the core starts because its configuration is built from a fresh
    // activeLines() call below.
    if (!m_api.setActiveLinePorts(ports)) {
        *error = u"cannot store the line ports"_s;
        return false;
    }
    if (!m_lineCore.start(launcher, CoreConfigBuilder::lineCoreConfig(m_api.activeLines()), error))
        return false;
    QStringList portTexts;
    for (quint16 port : std::as_const(ports))
        portTexts.append(QString::number(port));
    emit consoleLine(u"line core started on 127.0.0.1 ports "_s + portTexts.join(u", "_s));
    return true;
}

void DemoService::addRoutes() {
    // A QUrl argument matches the whole rest of the path, slashes included, so this one route
    // takes every depth of API path. The QString in the payment route stops at the next slash.
    m_server.route(u"/ssr/<arg>"_s,
                   [this](const QUrl &, const QHttpServerRequest &request) { return handleApi(request); });
    m_server.route(u"/pay/<arg>"_s, [this](const QString &orderNo, const QHttpServerRequest &request) {
        return handlePayment(orderNo, request);
    });
    m_server.route(u"/static/invite-bg.png"_s, [] { return resourceFile(u":/static/invite-bg.png"_s); });
    m_server.route(u"/static/icon.png"_s, [] { return resourceFile(u":/static/icon.png"_s); });
    m_server.route(u"/group"_s, [] { return html(DemoPages::groupPage()); });
    // The announced version wins when one is set; otherwise the page names the client version of
    // this build.
    m_server.route(u"/download"_s, [this] {
        return html(DemoPages::downloadPage(m_options.announceVersion.isEmpty()
                                                ? QString::fromUtf8(BuildSettings::kClientVersion)
                                                : m_options.announceVersion));
    });
    m_server.route(u"/"_s, [] { return html(DemoPages::homePage()); });
    // The router's patterns do not match a path holding a line break; such API calls still get an envelope.
    m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        // The encoded form is compared, in which a line break is still %0A. Other unknown paths
        // get a plain 404.
        if (request.url().path(QUrl::FullyEncoded).startsWith(kApiPrefix))
            handleApi(request).write(std::move(responder));
        else
            QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound).write(std::move(responder));
    });
}

// Translates the HTTP request into the ApiRequest that DemoApi::handle() works on: method, decoded
// path segments, token and body.
QHttpServerResponse DemoService::handleApi(const QHttpServerRequest &request) {
    ApiRequest call;
    call.method = request.method() == QHttpServerRequest::Method::Post  ? "POST"_ba
                  : request.method() == QHttpServerRequest::Method::Get ? "GET"_ba
                                                                        : "OTHER"_ba;
    // Each segment is decoded on its own, so an encoded "/" stays inside its value (and is refused there).
    const QString path = request.url().path(QUrl::FullyEncoded).mid(kApiPrefix.size());
    // Splitting comes before decoding: "/ssr/a%2Fb/c" loses its first 5 characters, splits into
    // "a%2Fb" and "c", and gives the segments "a/b" and "c". Empty parts are dropped, so doubled
    // or trailing slashes make no difference.
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &segment : segments)
        call.segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    const auto headers = request.headers();
    for (const auto &header : headers) {
        // Header names are case-insensitive in HTTP. If the header occurs more than once, the last
        // one counts.
        if (header.first.compare("token", Qt::CaseInsensitive) == 0)
            call.token = header.second.trimmed();
    }
    call.body = request.body();
    // The HTTP status is 200 even when a call is refused; the outcome is in the envelope's
    // statusCode.
    return QHttpServerResponse(m_api.handle(call));
}

// A POST carries out one of the two buttons; every other method just shows the order.
QHttpServerResponse DemoService::handlePayment(const QString &orderNo, const QHttpServerRequest &request) {
    const QString number = QUrl::fromPercentEncoding(orderNo.toUtf8());
    if (request.method() == QHttpServerRequest::Method::Post) {
        const QString action = QUrlQuery(QString::fromUtf8(request.body())).queryItemValue(u"action"_s);
        // Stays in place when the action is missing or unknown, so such a POST changes no order
        // and shows the failure page.
        DemoApi::PaymentOutcome outcome{false, u"无效的操作"_s};
        if (action == u"pay"_s)
            outcome = m_api.payOrder(number);
        else if (action == u"cancel"_s)
            outcome = m_api.cancelOrder(number);
        return html(DemoPages::messagePage(outcome.ok ? u"操作成功"_s : u"操作失败"_s, outcome.message));
    }
    const QVariantMap order = m_api.order(number);
    // An empty map means that no order was found, which is answered with a 404 page instead of an
    // empty payment form.
    if (order.isEmpty()) {
        return QHttpServerResponse(kHtml, DemoPages::messagePage(u"订单不存在"_s, u"找不到该订单。"_s),
                                   QHttpServerResponse::StatusCode::NotFound);
    }
    return html(DemoPages::paymentPage(order));
}
