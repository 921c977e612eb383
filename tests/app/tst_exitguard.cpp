#include "app/ExitGuard.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QtTest>

// When the client's clean-up runs as the session ends. Qt makes no session manager outside a desktop
// session, so the test emits the application's signals as Qt does.
class TstExitGuard : public QObject {
    Q_OBJECT
private:
    int m_cleanUps = 0;

private slots:
    void initTestCase() {
        ExitGuard::install(*QCoreApplication::instance(), [this] { ++m_cleanUps; });
    }

    // Asked whether the session may end (WM_QUERYENDSESSION, the session manager's save request): another
    // program may still cancel it, and the client stays connected. No receiver uses the manager here.
    void sessionEndAskedForChangesNothing() {
        const QMetaMethod signal = QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest);
        alignas(QSessionManager) unsigned char manager[sizeof(QSessionManager)] = {};
        void *arguments[] = {nullptr, manager};
        QMetaObject::activate(qApp, &QGuiApplication::staticMetaObject,
                              signal.methodIndex() - QGuiApplication::staticMetaObject.methodOffset(),
                              arguments);
        QCOMPARE(m_cleanUps, 0);
    }

    // The session really ends: Qt emits aboutToQuit for WM_ENDSESSION, and the clean-up runs within it.
    void sessionEndRunsTheCleanUp() {
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        QCOMPARE(m_cleanUps, 1);
    }
};

QTEST_MAIN(TstExitGuard)
#include "tst_exitguard.moc"
