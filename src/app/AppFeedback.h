#pragma once

#include "core/common/UserFeedback.h"

#include <QPointer>
#include <QWidget>

class MyApp;

// The user interface's side of the core's feedback: loading overlay, toasts, the confirm dialog and the
// switch to the login screen, all on the given root.
class AppFeedback : public UserFeedback {
public:
    explicit AppFeedback(MyApp *app);

    void showLoading(const QString &text) override;
    void dismissLoading() override;
    void showInfo(const QString &text) override;
    void showSuccess(const QString &text) override;
    void showError(const QString &text) override;
    void confirm(QObject *screen, const QString &message, std::function<void()> onConfirm) override;
    void replaceWithLogin() override;
    bool isShowingReplacedLogin() const override;

private:
    QPointer<MyApp> m_app;
    QPointer<QWidget> m_replacedLogin;
};
