/*
 * Provides the UrlOpener that create() hands out: addresses that passed the check in
 * UrlOpener::open() go to Qt's desktop services, and a failure is logged and returned as false.
 */
#include "platform/system/DesktopUrlOpener.h"

#include "core/common/DebugLog.h"

#include <QDesktopServices>

std::unique_ptr<UrlOpener> UrlOpener::create() {
    return std::make_unique<DesktopUrlOpener>();
}

bool DesktopUrlOpener::openAllowed(const QUrl &url) {
    if (QDesktopServices::openUrl(url))
        return true;
    DebugLog::write(QStringLiteral("❌ 错误: 无法打开浏览器：") + url.toDisplayString());
    return false;
}
