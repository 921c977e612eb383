#pragma once

#include "core/common/UserFeedback.h"

#include <QObject>
#include <QStringList>

// Records what the core asked of the user interface, and installs itself for its lifetime.
class FakeUserFeedback : public UserFeedback {
public:
    FakeUserFeedback() { UserFeedback::install(this); }
    ~FakeUserFeedback() override { UserFeedback::install(nullptr); }

    void showLoading(const QString &text) override { events << QStringLiteral("loading:") + text; }
    void dismissLoading() override {
        ++dismissCount;
        events << QStringLiteral("dismiss");
    }
    void showInfo(const QString &text) override { events << QStringLiteral("info:") + text; }
    void showSuccess(const QString &text) override { events << QStringLiteral("success:") + text; }
    void showError(const QString &text) override { events << QStringLiteral("error:") + text; }
    void confirm(QObject *, const QString &message, std::function<void()> onConfirm) override {
        events << QStringLiteral("confirm:") + message;
        if (confirmAnswer && onConfirm)
            onConfirm();
    }
    void replaceWithLogin() override {
        events << QStringLiteral("login");
        showingReplacedLogin = true;
    }
    bool isShowingReplacedLogin() const override { return showingReplacedLogin; }

    // The toasts shown, in order: every event but the loading indicator, its dismissal, questions and
    // the login screen.
    QStringList toasts() const {
        QStringList shown;
        for (const QString &e : events)
            if (e.startsWith(QStringLiteral("info:")) || e.startsWith(QStringLiteral("success:")) ||
                e.startsWith(QStringLiteral("error:")))
                shown << e;
        return shown;
    }

    QStringList events;
    int dismissCount = 0;
    bool showingReplacedLogin = false;
    bool confirmAnswer = true;
};
