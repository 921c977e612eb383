#pragma once

// A small fixture for the account and store screens: the real application root (navigator, overlay, dialogs)
// in a shown window, recorded feedback and a fake browser.

#include "LogCapture.h"
#include "ScreenTestKit.h"
#include "app/MyApp.h"
#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/fake/FakeUrlOpener.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/screens/store/OrderHandOff.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// The application root in a window of the client's size, with a plain home screen and a login route.
class ScreenHost {
public:
    ScreenHost() {
        Motion::setTimeScale(0);
        SecureStore::useMemoryBackendForTests();
        // A signed-in user: without a session the login screen comes first.
        AppCommon::setStorage(StoreKeys::kUserToken, QStringLiteral("token-store"));
        OrderHandOff::install(&opener);
        Navigator::registerRoute(Navigator::kHomeRoute, [] {
            auto *home = new QWidget;
            home->setObjectName(QStringLiteral("testHome"));
            return home;
        });
        Navigator::registerRoute(QStringLiteral("/login"), [] {
            auto *login = new QLabel(QStringLiteral("login"));
            login->setObjectName(QStringLiteral("loginScreen"));
            return login;
        });
        window = std::make_unique<QWidget>();
        window->resize(480, 860);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        app = new MyApp(window.get(), 0);
        layout->addWidget(app);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        (void)QTest::qWaitFor([this] { return app->navigator()->top()->objectName() == u"testHome"; });
    }
    ~ScreenHost() {
        window.reset();
        OrderHandOff::install(nullptr);
    }

    // Pushes `screen` as the top screen of the navigator.
    template <typename T> T *push(T *screen) {
        app->navigator()->push(screen);
        QCoreApplication::processEvents();
        return screen;
    }
    // A screen holding `panel` (for panels that live inside the home screen).
    template <typename T> T *place(T *panel) {
        auto *screen = new QWidget;
        auto *column = new QVBoxLayout(screen);
        column->addWidget(panel);
        column->addStretch();
        push(screen);
        return panel;
    }

    template <typename T> T *layer() const { return window->findChild<T *>(); }

    // Waits until every answered request of `service` has been handled: the HTTP client dismisses the
    // loading overlay right before it runs the caller's callback.
    bool settle(const CannedService &service) {
        return QTest::qWaitFor([&] { return feedback.dismissCount >= service.answeredCount(); }, 5000);
    }

    QStringList toasts() const { return feedback.toasts(); }

    FakeUserFeedback feedback;
    FakeUrlOpener opener;
    LogCapture log;
    HttpCallsSettled httpCalls; // a call still running at the end must not reach the next test's feedback
    std::unique_ptr<QWidget> window;
    MyApp *app = nullptr;
};

// The text of the label named `name` under `root`.
inline QString labelText(const QWidget *root, const QString &name) {
    return root->findChild<QLabel *>(name)->text();
}
