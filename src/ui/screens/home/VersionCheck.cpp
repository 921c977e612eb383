#include "ui/screens/home/VersionCheck.h"

#include "core/api/HttpUtils.h"
#include "core/common/BuildSettings.h"
#include "core/common/DebugLog.h"
#include "core/common/UserFeedback.h"
#include "platform/PlatformServices.h"
#include "ui/kit/MessageDialog.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
void offerUpdate(QWidget *screen, PlatformServices &platform, const QJsonValue &filePath) {
    MessageDialog::Options o;
    o.title = VersionCheck::kDialogTitle;
    o.message = VersionCheck::kDialogMessage;
    o.cancelText = u"取消"_s;
    o.confirmText = u"确定"_s;
    // An address that cannot be opened keeps the dialog up; "取消" still closes it.
    o.onConfirmPressed = [&platform, filePath](MessageDialog &dialog) {
        if (!filePath.isString()) {
            DebugLog::write(u"新版本下载地址无效：filePath 不是文本"_s);
            return;
        }
        if (!platform.urlOpener || !platform.urlOpener->open(QUrl(filePath.toString()))) {
            DebugLog::write(u"新版本下载地址无法打开"_s);
            return;
        }
        dialog.accept();
    };
    MessageDialog::open(screen, std::move(o));
}
} // namespace

void VersionCheck::checkVersion(QWidget *screen, PlatformServices &platform) {
    UserFeedback::current()->showLoading(kCheckingOverlay);
    // The client calls dismiss the overlay themselves when they end.
    HttpUtils::instance().get(u"/app/version"_s, screen, [screen, &platform](const BaseResponse &res) {
        // Only the version text decides; a failed call carries none and shows nothing.
        const QJsonObject data = res.data.toObject();
        const QJsonValue version = data.value(u"version"_s);
        if (!version.isString()) {
            DebugLog::write(u"版本检查失败：没有版本信息（"_s + QString::number(res.statusCode) + u"）"_s);
            return;
        }
        if (version.toString() == QLatin1String(BuildSettings::kClientVersion))
            return;
        offerUpdate(screen, platform, data.value(u"filePath"_s));
    });
}
