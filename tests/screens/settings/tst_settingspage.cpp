/*
 * Checks that the two switches on the settings page, the fake logon entry and the stored settings
 * agree. A test builds a HomeFixture, waits for its home screen, puts the entry and the store into
 * the state it needs, and only then opens the page. The store answers through a callback, so reads
 * go through a helper that runs the event loop until the answer is in. Switch states are read
 * through the accessibility interface, which some tests also use to toggle.
 */
#include "HomeFixture.h"
#include "ui/kit/SwitchButton.h"
#include "ui/screens/settings/SettingsPage.h"

#include <QAccessible>
#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Turns the callback of getStorage() into a plain return value by running the event loop for up to
// two seconds.
std::optional<QString> stored(const QString &key) {
    std::optional<QString> value;
    bool answered = false;
    QObject context;
    AppCommon::getStorage(key, &context, [&](std::optional<QString> v) {
        value = v;
        answered = true;
    });
    // A timeout returns a marker text and not an empty optional, so a store that stayed silent
    // can't pass for a key without a value.
    if (!QTest::qWaitFor([&] { return answered; }, 2000))
        return u"<no answer>"_s;
    return value;
}

// As a screen reader switches it: through its accessible action.
void toggleByAccessibility(SwitchButton *control) {
    // The checks below return only from this helper. After a failure here the calling test still
    // runs on to its own next check.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    QVERIFY(iface && iface->actionInterface());
    const QStringList actions = iface->actionInterface()->actionNames();
    QVERIFY2(actions.contains(QAccessibleActionInterface::toggleAction()), qPrintable(actions.join(u',')));
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// Reads the state a screen reader is given, so each comparison covers what the control announces.
bool isChecked(SwitchButton *control) {
    return QAccessible::queryAccessibleInterface(control)->state().checked;
}
} // namespace

// "设置" over the client's root, with the fake logon entry standing in for the system's.
class TstSettingsPage : public QObject {
    Q_OBJECT
private:
    // Returns null if the route is refused, if another screen is on top, or if the page isn't
    // visible within two seconds. Callers check the result before using it.
    static SettingsPage *open(HomeFixture &f) {
        if (!f.app->navigator()->pushNamed(SettingsPage::kRoute))
            return nullptr;
        auto *page = qobject_cast<SettingsPage *>(f.app->navigator()->top());
        return page && QTest::qWaitFor([page] { return page->isVisible(); }, 2000) ? page : nullptr;
    }

private slots:
    // The first switch shows the entry the system has, whatever the store says, and the store follows it:
    // an entry another program removed is off. The second is usable only with the first on.
    void opensShowingWhatIsThere_data() {
        // An empty stored text means the key is left unset. The second switch shows its stored
        // value whatever the entry says: with the entry removed elsewhere it is still on, only
        // disabled.
        QTest::addColumn<bool>("entry");
        QTest::addColumn<QString>("storedAutoStart");
        QTest::addColumn<QString>("storedAutoConnect");
        QTest::addColumn<bool>("autoConnectShown");
        QTest::newRow("both on") << true << u"true"_s << u"true"_s << true;
        QTest::newRow("entry removed elsewhere") << false << u"true"_s << u"true"_s << true;
        QTest::newRow("entry made elsewhere") << true << QString() << QString() << false;
        QTest::newRow("nothing") << false << QString() << QString() << false;
    }
    void opensShowingWhatIsThere() {
        QFETCH(bool, entry);
        QFETCH(QString, storedAutoStart);
        QFETCH(QString, storedAutoConnect);
        QFETCH(bool, autoConnectShown);
        HomeFixture f;
        QVERIFY(f.waitForHome());
        f.launch->present = entry;
        if (!storedAutoStart.isEmpty())
            AppCommon::setStorage(StoreKeys::kAutoStart, storedAutoStart);
        if (!storedAutoConnect.isEmpty())
            AppCommon::setStorage(StoreKeys::kAutoConnect, storedAutoConnect);
        SettingsPage *page = open(f);
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel *>(u"titleLabel"_s)->text(), u"设置"_s);
        SwitchButton *autoStart = page->autoStartSwitch();
        SwitchButton *autoConnect = page->autoConnectSwitch();
        // A screen reader names each switch by its text.
        QCOMPARE(QAccessible::queryAccessibleInterface(autoStart)->text(QAccessible::Name),
                 u"开机自动启动"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(autoConnect)->text(QAccessible::Name),
                 u"启动后自动连接"_s);
        // The stored value reaches the switch through a callback, so this comparison is retried
        // until it holds.
        QTRY_COMPARE(isChecked(autoConnect), autoConnectShown);
        QCOMPARE(isChecked(autoStart), entry);
        QCOMPARE(autoConnect->isEnabled(), entry);
        // An unset key counts as "false" here, so the row with nothing at all passes either way.
        // The row with the entry removed elsewhere has to turn "true" into "false".
        QTRY_COMPARE(stored(StoreKeys::kAutoStart).value_or(u"false"_s), entry ? u"true"_s : u"false"_s);
        QVERIFY(f.launch->calls.isEmpty()); // opening changes nothing on the system
    }

    // Each switch does what it says, through the control a screen reader uses; the second keeps its value
    // while the first is off.
    void switchesWriteTheEntryAndTheStore() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        SettingsPage *page = open(f);
        QVERIFY(page);
        SwitchButton *autoStart = page->autoStartSwitch();
        SwitchButton *autoConnect = page->autoConnectSwitch();
        // Nothing was preset, so this relies on the fixture starting without an entry. With one,
        // the first toggle below would disable and not enable.
        QVERIFY(!autoConnect->isEnabled());

        toggleByAccessibility(autoStart);
        QTRY_VERIFY(f.launch->present);
        // The whole list is compared, so a second call to the system would fail too.
        QCOMPARE(f.launch->calls, QStringList{u"enable"_s});
        QVERIFY(isChecked(autoStart));
        QTRY_COMPARE(stored(StoreKeys::kAutoStart), std::optional<QString>(u"true"_s));
        QVERIFY(autoConnect->isEnabled());

        toggleByAccessibility(autoConnect);
        QTRY_COMPARE(stored(StoreKeys::kAutoConnect), std::optional<QString>(u"true"_s));
        QVERIFY(isChecked(autoConnect));

        toggleByAccessibility(autoStart);
        QTRY_VERIFY(!f.launch->present);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(f.launch->calls, (QStringList{u"enable"_s, u"disable"_s}));
        QTRY_COMPARE(stored(StoreKeys::kAutoStart), std::optional<QString>(u"false"_s));
        QVERIFY(!autoConnect->isEnabled());
        QCOMPARE(stored(StoreKeys::kAutoConnect), std::optional<QString>(u"true"_s));
        QVERIFY(f.feedback->events.filter(u"error:"_s).isEmpty());
    }

    // A switch changed before the store has answered keeps the user's change, shown and stored.
    void changeBeforeTheStoreAnswersStands() {
        HomeFixture f;
        QVERIFY(f.waitForHome());
        f.launch->present = true;
        // The store holds the opposite of what the user is about to choose, so a late answer that
        // overwrote the switch would show.
        AppCommon::setStorage(StoreKeys::kAutoConnect, StoreKeys::kFalse);
        // Pushed directly and not through open(), whose wait runs the event loop and could let the
        // store answer before the toggle.
        QVERIFY(f.app->navigator()->pushNamed(SettingsPage::kRoute));
        auto *page = qobject_cast<SettingsPage *>(f.app->navigator()->top());
        QVERIFY(page);
        page->autoConnectSwitch()->toggle();
        // A fixed wait, since a retried check would pass at once, before the late answer had its
        // chance to undo the change.
        QTest::qWait(100);
        QVERIFY(isChecked(page->autoConnectSwitch()));
        QCOMPARE(stored(StoreKeys::kAutoConnect), std::optional<QString>(u"true"_s));
    }

    // A change the system refused is told, and the switch shows what is still there.
    void refusedChangeIsShownAsItIs_data() {
        QTest::addColumn<bool>("entry");
        QTest::addColumn<QString>("toast");
        QTest::newRow("on refused") << false << u"error:开启开机自动启动失败，请稍后重试"_s;
        QTest::newRow("off refused") << true << u"error:关闭开机自动启动失败，请稍后重试"_s;
    }
    void refusedChangeIsShownAsItIs() {
        QFETCH(bool, entry);
        QFETCH(QString, toast);
        HomeFixture f;
        QVERIFY(f.waitForHome());
        f.launch->present = entry;
        // Both directions fail, so one test body serves both rows: without an entry the click
        // tries to enable, with one it tries to disable.
        f.launch->enableResult = PlatformResult::failure(u"access denied"_s);
        f.launch->disableResult = PlatformResult::failure(u"access denied"_s);
        SettingsPage *page = open(f);
        QVERIFY(page);
        // Drops what was recorded while starting and opening, so the list compared below holds
        // this click's events only.
        f.feedback->events.clear();
        QTest::mouseClick(page->autoStartSwitch(), Qt::LeftButton);
        QTRY_COMPARE(f.feedback->events, QStringList{toast});
        QCOMPARE(f.launch->present, entry);
        QCOMPARE(isChecked(page->autoStartSwitch()), entry);
        QCOMPARE(page->autoConnectSwitch()->isEnabled(), entry);
        // The store follows the entry and not the wish: after a refused switch-on it must hold an
        // explicit "false", as an unset key would not compare equal.
        QTRY_COMPARE(stored(StoreKeys::kAutoStart), std::optional<QString>(entry ? u"true"_s : u"false"_s));
    }
};

QTEST_MAIN(TstSettingsPage)
#include "tst_settingspage.moc"
