/*
 * Holds the installed UserFeedback pointer and stands in a do-nothing object when there is none,
 * so callers need no null check.
 */
#include "core/common/UserFeedback.h"

namespace {
class SilentFeedback : public UserFeedback {
public:
    void showLoading(const QString &) override {}
    void dismissLoading() override {}
    void showInfo(const QString &) override {}
    void showSuccess(const QString &) override {}
    void showError(const QString &) override {}
    // Drops `onConfirm`: with nobody to ask, the action does not run.
    void confirm(QObject *, const QString &, std::function<void()>) override {}
    void replaceWithLogin() override {}
    bool isShowingReplacedLogin() const override { return false; }
};

SilentFeedback g_silent;
UserFeedback *g_feedback = nullptr;
} // namespace

UserFeedback *UserFeedback::current() {
    return g_feedback ? g_feedback : &g_silent;
}

void UserFeedback::install(UserFeedback *feedback) {
    g_feedback = feedback;
}
