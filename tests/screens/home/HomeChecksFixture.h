/*
 * Runs a real MyHomePageState against platform fakes, an in-memory store and a local HTTP service,
 * so that a connect can be tested without a real core or system proxy. The constructor fills
 * `platform` before it builds the state; connect() stores a line, cans the reply and presses. The
 * fake core's start hook then opens the loopback port that was handed to the state, and tests read
 * the outcome from the fakes, the open dialog and the toasts.
 */
#pragma once

#include "FakeUserFeedback.h"
#include "LogCapture.h"
#include "TestHttpServer.h"
#include "connection/MyHomePageState.h"
#include "core/api/Api.h"
#include "core/common/AppCommon.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/PlatformServices.h"
#include "platform/core/CoreConfigFileLinux.h"
#include "platform/fake/FakeCoreProcesses.h"
#include "platform/fake/FakeStartupRepair.h"
#include "platform/fake/FakeSystemProxy.h"
#include "platform/fake/FakeUrlOpener.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/MessageDialog.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// A home screen stand-in inside the main window, with its connection state on the platform fakes and a
// local service. The core's port is a loopback port of its own (never 10808): `corePort` listens on it
// while the fake core "runs".
struct HomeChecksFixture {
    FakeUserFeedback feedback;
    LogCapture log;
    TestHttpServer service;
    QTcpServer corePort;
    quint16 port = 0;
    QTemporaryDir dir;
    PlatformServices platform;
    // Borrowed: `platform` owns the fake, so the pointer dies with that member.
    FakeSystemProxy *proxy;
    FakeCoreProcesses *cores;
    // Declared after `platform` and so destroyed before it: the child widgets go while the fakes
    // still exist.
    AppWindow window;
    QWidget *home;
    MyHomePageState *state;

    HomeChecksFixture() {
        SecureStore::useMemoryBackendForTests();
        Api::setBaseUrlForTests(service.baseUrl());
        platform.systemProxy = std::make_unique<FakeSystemProxy>();
        platform.coreProcesses = std::make_unique<FakeCoreProcesses>();
        platform.coreConfigFile =
            std::make_unique<CoreConfigFileLinux>(dir.filePath(QStringLiteral("norvel")));
        platform.startupRepair = std::make_unique<FakeStartupRepair>();
        platform.urlOpener = std::make_unique<FakeUrlOpener>();
        proxy = static_cast<FakeSystemProxy *>(platform.systemProxy.get());
        cores = static_cast<FakeCoreProcesses *>(platform.coreProcesses.get());
        // Port 0 lets the system choose a free port; it is noted and released, so nothing accepts
        // there until a fake core starts.
        corePort.listen(QHostAddress::LocalHost, 0);
        port = corePort.serverPort();
        corePort.close();
        cores->onStarted = [this](FakeCoreProcess *) { corePort.listen(QHostAddress::LocalHost, port); };

        window.resize(480, 860);
        home = new QWidget(&window);
        home->resize(window.size());
        state = new MyHomePageState(platform, home);
        state->setTimingForTests({5, 400, 50, port});
    }
    void show() {
        window.show();
        // QVERIFY returns from this helper alone: the test is marked failed, but its caller goes
        // on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Connects through the state as the power button would; true once connected.
    bool connect() {
        AppCommon::setStorage(StoreKeys::kDefLineId, QStringLiteral("7"));
        service.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::json(R"({"statusCode":200,"statusText":"ok","data":"{}"})");
        });
        state->pressBtn();
        return QTest::qWaitFor([this] { return state->isConnected() && !state->isBusy(); }, 5000);
    }
    MessageDialog *openDialog() const {
        // Gives queued events time to show or close a dialog before the search.
        QTest::qWait(30);
        for (MessageDialog *d : window.findChildren<MessageDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    QStringList toasts() const { return feedback.toasts(); }
};
