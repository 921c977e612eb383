#include "FakeStatusNotifierWatcher.h"
#include "HomeFixture.h"
#include "app/AppTray.h"
#include "ui/kit/Fonts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMutex>
#include <QThread>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString kWatcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString kItemInterface = u"org.kde.StatusNotifierItem"_s;
const QString kMenuInterface = u"com.canonical.dbusmenu"_s;
} // namespace

namespace {
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

MenuNode readNode(const QDBusArgument &arg) {
    MenuNode node;
    arg.beginStructure();
    arg >> node.id >> node.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        node.children << readNode(child.variant().value<QDBusArgument>());
    }
    arg.endArray();
    arg.endStructure();
    return node;
}
} // namespace

class TstTraySni : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X display (run under xvfb-run): Qt offers the D-Bus tray on desktop platforms "
                  "only");
        m_panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"panel"_s);
        if (!m_panel.isConnected())
            QSKIP("no session bus: run under scripts/with-test-session");
        m_watcher = new FakeStatusNotifierWatcher;
        m_watcher->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
        m_thread.start();
        QVERIFY(
            m_panel.registerObject(u"/StatusNotifierWatcher"_s, m_watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(m_panel.registerService(kWatcherService));
        Fonts::prepare();
    }
    void cleanupTestCase() {
        if (m_watcher) {
            m_panel.unregisterService(kWatcherService);
            m_panel.unregisterObject(u"/StatusNotifierWatcher"_s);
        }
        m_thread.quit();
        m_thread.wait();
    }

    // As a desktop's panel: find the item, read its tooltip and status, and disconnect through its menu.
    void panelReadsTheItemAndDisconnectsThroughItsMenu() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        QVERIFY(f.connectHome());
        AppTray *tray = AppTray::create(f.window.get(), f.app);
        QVERIFY2(tray, "the desktop's notification area was not found");
        QTRY_VERIFY(!m_watcher->items().isEmpty());
        const QString item = m_watcher->items().constLast();

        QTRY_COMPARE(FakeStatusNotifierWatcher::toolTipTitle(property(item, u"ToolTip"_s)),
                     u"Norvel加速器 - 已连接：日本-东京（智能代理）"_s);
        QCOMPARE(property(item, u"Status"_s).toString(), u"Active"_s);

        const QString menuPath = property(item, u"Menu"_s).value<QDBusObjectPath>().path();
        QVERIFY(!menuPath.isEmpty());
        const MenuNode layout = menu(item, menuPath);
        QStringList labels;
        int disconnectId = -1;
        for (const MenuNode &child : layout.children) {
            const QString label = child.properties.value(u"label"_s).toString();
            if (!label.isEmpty())
                labels << label;
            if (label == u"断开"_s)
                disconnectId = child.id;
        }
        QCOMPARE(labels, (QStringList{u"断开"_s, u"显示主窗口"_s, u"退出"_s}));

        QDBusMessage click = QDBusMessage::createMethodCall(item, menuPath, kMenuInterface, u"Event"_s);
        click << disconnectId << u"clicked"_s << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
        QCOMPARE(call(click).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(!f.home()->state().isConnected() && f.settled());
        QVERIFY(!f.proxy->enabled);
        QTRY_COMPARE(FakeStatusNotifierWatcher::toolTipTitle(property(item, u"ToolTip"_s)),
                     u"Norvel加速器 - 未连接"_s);
        QCOMPARE(menu(item, menuPath).children.value(0).properties.value(u"label"_s).toString(), u"连接"_s);
    }

private:
    // Asynchronous, so the item (in this thread) can answer while the test waits.
    QDBusMessage call(const QDBusMessage &message) {
        QDBusPendingCall pending = m_panel.asyncCall(message, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000))
            return {};
        return pending.reply();
    }
    QVariant property(const QString &service, const QString &name) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, u"/StatusNotifierItem"_s,
                                                          u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        get << kItemInterface << name;
        const QDBusMessage reply = call(get);
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    MenuNode menu(const QString &service, const QString &path) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, kMenuInterface, u"GetLayout"_s);
        get << 0 << -1 << QStringList{};
        const QDBusMessage reply = call(get);
        if (reply.arguments().size() < 2)
            return {};
        return readNode(reply.arguments().at(1).value<QDBusArgument>());
    }

    QDBusConnection m_panel{QString()};
    QThread m_thread;
    FakeStatusNotifierWatcher *m_watcher = nullptr;
};

int main(int argc, char **argv) {
    // The D-Bus tray comes with the desktop platforms' themes; the offscreen platform has none.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TstTraySni test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tray_sni.moc"
