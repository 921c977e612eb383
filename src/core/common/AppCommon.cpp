/*
 * Routes a reply to the user interface by its status code and sends an expired session back to
 * login. dealRes and showFailure share one path for that: endSession runs the SessionEnd steps,
 * then the toast and the token removal, then the login screen. Storage and dialog calls are passed
 * on to SecureStore and UserFeedback.
 */
#include "core/common/AppCommon.h"

#include "core/common/SessionEnd.h"
#include "core/common/UserFeedback.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"

void AppCommon::getStorage(const QString &key, QObject *context,
                           std::function<void(std::optional<QString>)> cb) {
    SecureStore::instance().read(key, context, std::move(cb));
}

void AppCommon::setStorage(const QString &key, const QString &value) {
    SecureStore::instance().write(key, value);
}

void AppCommon::removeStorage() {
    SecureStore::instance().remove(StoreKeys::kUserToken);
}

void AppCommon::confirm(QObject *screen, const QString &message, std::function<void()> onConfirm) {
    UserFeedback::current()->confirm(screen, message, std::move(onConfirm));
}

void AppCommon::dealRes(const BaseResponse &response, std::function<void()> onSuccess) {
    UserFeedback *feedback = UserFeedback::current();
    switch (response.statusCode) {
    case 401:
    case 440:
        endSession([] {
            // Fetched anew, because the SessionEnd steps may finish much later, when the pointer
            // taken at the top of dealRes may no longer be the installed one.
            UserFeedback::current()->showInfo(QStringLiteral("用户信息已过期，请重新登录！"));
            removeStorage();
        });
        break;
    case 500:
        feedback->showInfo(response.statusText);
        break;
    case 200:
        if (onSuccess)
            onSuccess();
        break;
    default:
        feedback->showError(response.statusText);
        break;
    }
}

// Must name the same codes as the expired cases in dealRes: a code added only here would reach
// another branch there and leave the session running.
bool AppCommon::sessionExpired(const BaseResponse &response) {
    return response.statusCode == 401 || response.statusCode == 440;
}

void AppCommon::endSession(std::function<void()> atEnd) {
    // A connection must not outlive the home screen that shows it: it ends before the login screen comes.
    SessionEnd::run([atEnd = std::move(atEnd)] {
        // Runs even when a login screen is already up; only the replacement below is skipped then.
        if (atEnd)
            atEnd();
        UserFeedback *current = UserFeedback::current();
        // A second expired reply must not stack another login screen on the one already shown.
        if (!current->isShowingReplacedLogin())
            current->replaceWithLogin();
    });
}

void AppCommon::showFailure(const BaseResponse &response, const QString &fallback) {
    if (sessionExpired(response)) {
        // The empty callback is never needed, since only the 401/440 branch can be reached from
        // here.
        dealRes(response, {});
        return;
    }
    UserFeedback::current()->showError(response.statusText.isEmpty() ? fallback : response.statusText);
}
