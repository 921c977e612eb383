#include "app/AppFeedback.h"

#include "app/MyApp.h"
#include "core/common/DebugLog.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/ModalLayer.h"
#include "ui/kit/Navigator.h"

using namespace Qt::StringLiterals;

AppFeedback::AppFeedback(MyApp *app) : m_app(app) {}

void AppFeedback::showLoading(const QString &text) {
    if (m_app)
        m_app->overlay()->showLoading(text);
}

void AppFeedback::dismissLoading() {
    // Every call's end lands here; a toast another call just showed stays for its time.
    if (m_app && m_app->overlay()->isLoading())
        m_app->overlay()->dismiss();
}

void AppFeedback::showInfo(const QString &text) {
    if (m_app)
        m_app->overlay()->showInfo(text);
}

void AppFeedback::showSuccess(const QString &text) {
    if (m_app)
        m_app->overlay()->showSuccess(text);
}

void AppFeedback::showError(const QString &text) {
    if (m_app)
        m_app->overlay()->showError(text);
}

void AppFeedback::confirm(QObject *screen, const QString &message, std::function<void()> onConfirm) {
    if (!m_app || !screen)
        return;
    // A screen widget is watched by the dialog itself; any other object is watched here.
    if (auto *widget = qobject_cast<QWidget *>(screen)) {
        MessageDialog::confirm(widget, message, std::move(onConfirm));
        return;
    }
    QPointer<QObject> guard(screen);
    MessageDialog *dialog = MessageDialog::confirm(m_app, message, [guard, onConfirm = std::move(onConfirm)] {
        if (guard && onConfirm)
            onConfirm();
    });
    QObject::connect(screen, &QObject::destroyed, dialog, &QDialog::reject);
}

void AppFeedback::replaceWithLogin() {
    if (!m_app || isShowingReplacedLogin())
        return;
    QWidget *login = Navigator::buildRoute(u"/login"_s);
    if (!login) {
        DebugLog::write(u"未注册的页面路由：/login"_s);
        return;
    }
    // Dialogs and sheets of the old screen must not stay over the login screen.
    for (ModalLayer *layer : m_app->window()->findChildren<ModalLayer *>()) {
        if (layer->isVisible())
            layer->reject();
    }
    // Every screen goes, also a home screen below the one that asked: none may stay behind the login screen.
    m_app->navigator()->replaceAll(login);
    m_replacedLogin = login;
}

bool AppFeedback::isShowingReplacedLogin() const {
    return m_app && m_replacedLogin && m_app->navigator()->top() == m_replacedLogin;
}
