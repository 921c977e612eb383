/*
 * Filters addresses before a subclass sees them: open() logs and refuses what isAllowed() rejects,
 * and passes the rest to openAllowed().
 */
#include "platform/system/UrlOpener.h"

#include "core/common/DebugLog.h"

bool UrlOpener::isAllowed(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool UrlOpener::open(const QUrl &url) {
    if (!isAllowed(url)) {
        DebugLog::write(QStringLiteral("⚠️ 拒绝打开地址：") + url.toDisplayString());
        return false;
    }
    return openAllowed(url);
}
