/*
 * Loads one picture at a time and paints it, or a placeholder while there is none. setUrl() drops
 * a running request, checks the address and starts a new one; finished() decodes the reply, and
 * each outcome goes through setState(), which repaints and emits stateChanged(). m_reply marks the
 * current request and is cleared before an abort, so an old reply cannot change the widget. The
 * shared manager is made on the first call of network(), which needs the application object to
 * exist.
 */
#include "ui/kit/NetworkImage.h"

#include "core/common/DebugLog.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"

#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 kCacheBytes = 50LL * 1024 * 1024;
constexpr int kTransferTimeoutMs = 30000;
} // namespace

QNetworkAccessManager &NetworkImage::network() {
    static QNetworkAccessManager *manager = [] {
        // The manager is a child of the application and the cache a child of the manager, so both
        // are deleted with the application.
        auto *m = new QNetworkAccessManager(QCoreApplication::instance());
        auto *cache = new QNetworkDiskCache(m);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                 u"/images"_s);
        cache->setMaximumCacheSize(kCacheBytes);
        m->setCache(cache);
        // A transfer that receives nothing for 30 seconds is aborted and arrives in finished() as
        // an error.
        m->setTransferTimeout(kTransferTimeoutMs);
        return m;
    }();
    return *manager;
}

NetworkImage::NetworkImage(QWidget *parent) : QWidget(parent) {
    setObjectName(u"networkImage"_s);
}

NetworkImage::~NetworkImage() {
    // abort() emits finished() at once; connected, it would report a failure and emit stateChanged() into
    // a parent that is already half destroyed.
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
    }
}

void NetworkImage::setFit(Fit fit) {
    m_fit = fit;
    update();
}

void NetworkImage::setState(State state) {
    m_state = state;
    update();
    emit stateChanged(state);
}

void NetworkImage::setUrl(const QUrl &url) {
    if (m_reply) {
        // abort() emits finished() synchronously, so the widget lets go of the reply first.
        // disconnect(this) removes only the connections to this widget; the one to deleteLater()
        // stays, and the aborted reply still deletes itself.
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
    }
    m_url = url;
    // The previous picture is dropped before the new address is judged, so it does not survive an
    // empty or refused one.
    m_pixmap = QPixmap();
    const QString scheme = url.scheme().toLower();
    if (url.isEmpty()) {
        setState(State::Empty);
        return;
    }
    // Other schemes, such as file or data, end as Failed without a request.
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s)) {
        DebugLog::write(u"图片地址不是 http/https，已拒绝："_s + url.toDisplayString());
        setState(State::Failed);
        return;
    }
    QNetworkRequest request(url);
    // A cached copy is used even if it is stale, and a redirect from https to http is refused.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network().get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    // The reply is its own receiver here, so it is deleted even if this widget has gone.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    setState(State::Loading);
}

void NetworkImage::finished(QNetworkReply *reply) {
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        DebugLog::write(u"图片加载失败："_s + m_url.toDisplayString() + u" "_s + reply->errorString());
        setState(State::Failed);
        return;
    }
    QImageReader reader(reply);
    // This must precede read(): it applies the orientation stored in the picture, as cameras write
    // it.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        DebugLog::write(u"图片无法解码："_s + m_url.toDisplayString());
        setState(State::Failed);
        return;
    }
    m_pixmap = QPixmap::fromImage(image);
    setState(State::Loaded);
}

void NetworkImage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_state != State::Loaded) {
        p.fillRect(rect(), QColor::fromRgba(Style::kPlaceholderColor));
        // The icon takes half the shorter side, at most 48, and is left out below 8. A 200 by 60
        // widget gets 30; a 12 by 12 one would get 6 and shows only the background.
        const int icon = qMin(qMin(width(), height()) / 2, 48);
        if (icon >= 8) {
            const QRectF r((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon);
            Icons::paint(p, r, m_state == State::Failed ? u"broken_image"_s : u"image"_s,
                         QColor::fromRgba(Style::kPlaceholderIconColor));
        }
        return;
    }
    QSizeF size = m_pixmap.deviceIndependentSize();
    QRectF target = rect();
    if (m_fit != Fit::Fill && !size.isEmpty()) {
        // For a 400 by 200 picture in a 100 by 100 widget, Contain gives 100 by 50 placed at y =
        // 25, and Cover gives 200 by 100 placed at x = -50, with the overhang clipped. Fill skips
        // this and stretches to the widget.
        size.scale(QSizeF(this->size()),
                   m_fit == Fit::Contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        target =
            QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        p.setClipRect(rect());
    }
    p.drawPixmap(target, m_pixmap, m_pixmap.rect());
}
