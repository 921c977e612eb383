#pragma once

#include <QString>

#include <functional>

class QObject;

// What the core asks of the user interface: the loading overlay, toasts, the confirm dialog and the
// login screen. The core has no widgets; the application installs the implementation at start and the
// tests install a fake.
class UserFeedback {
public:
    virtual ~UserFeedback() = default;

    virtual void showLoading(const QString &text) = 0;
    // Ends the loading indicator, whoever showed it; a toast shown since stays for its time.
    virtual void dismissLoading() = 0;
    virtual void showInfo(const QString &text) = 0;
    virtual void showSuccess(const QString &text) = 0;
    virtual void showError(const QString &text) = 0;

    // The shared confirm dialog ("提示", "取消", "确定") over `screen`; `onConfirm` runs after the dialog has
    // closed, and never when the user cancels or `screen` is gone.
    virtual void confirm(QObject *screen, const QString &message, std::function<void()> onConfirm) = 0;

    // Replaces every screen with a new login screen, so that going back returns to none of them.
    virtual void replaceWithLogin() = 0;
    // True while the current screen is a login screen that replaceWithLogin() put there.
    virtual bool isShowingReplacedLogin() const = 0;

    // Never null: before the user interface installs its implementation (and in tests without one),
    // requests are silently dropped.
    static UserFeedback *current();
    // Not owned; pass nullptr before the implementation is destroyed.
    static void install(UserFeedback *feedback);
};
