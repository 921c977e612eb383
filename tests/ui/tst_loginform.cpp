/*
 * Drives a login form through its named child widgets, as a user would, and checks which requests
 * leave it and what it shows afterwards. Before each test a new form is built whose callbacks
 * write one line into a shared list and answer at once, inside the click itself. A test therefore
 * sets the answer it wants first, then presses, then reads the list and the form's state. The last
 * test puts in its own callback to hold the answer back.
 */
#include "ui/kit/LoginForm.h"
#include "ui/kit/Motion.h"
#include "ui/screens/login/LoginValidators.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstLoginForm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LoginForm> form;
    QStringList calls;
    // Empty means success. A value stays in force for every later action of the same test, until
    // init() clears it.
    std::optional<QString> nextError; // what the next action completes with

    // The name must be the object name of a line edit inside the form: findChild gives null for
    // anything else, and the callers use the result unchecked.
    QLineEdit *field(const char *name) { return form->findChild<QLineEdit *>(QLatin1StringView(name)); }
    QLabel *label(const char *name) { return form->findChild<QLabel *>(QLatin1StringView(name)); }
    // click() runs the connected slots before it returns, so results can be compared on the next
    // line.
    void press(const char *name) { form->findChild<QPushButton *>(QLatin1StringView(name))->click(); }

private slots:
    void initTestCase() { Motion::setTimeScale(0); }

    void init() {
        LoginForm::Texts t;
        t.passwordMismatch = u"Password do not match!"_s;
        t.codeEmpty = u"Confirmation code is empty"_s;
        t.errorTitle = u"Error"_s;
        t.successTitle = u"Success"_s;
        t.resendSuccess = u"新的邮件已经发送，请注意查看！"_s;
        t.recoverSuccess = u"密码重置成功"_s;
        form = std::make_unique<LoginForm>(t);
        form->userValidator = &LoginValidators::user;
        form->passwordValidator = &LoginValidators::password;
        calls.clear();
        nextError.reset();
        // The callbacks below outlive init(), so they copy this local lambda with [=]; a reference
        // to it would dangle by the time a button is pressed.
        auto record = [this](const QString &what, const LoginForm::Done &done) {
            calls << what;
            done(nextError);
        };
        form->onLogin = [=](const QString &n, const QString &p, LoginForm::Done d) {
            record(u"login "_s + n + u' ' + p, d);
        };
        // The password is left out of the recorded line, so the signup test checks the name alone.
        form->onSignup = [=](const QString &n, const QString &, LoginForm::Done d) {
            record(u"signup "_s + n, d);
        };
        form->onResendCode = [=](const QString &n, const QString &, LoginForm::Done d) {
            record(u"resend "_s + n, d);
        };
        form->onConfirmSignup = [=](const QString &c, const QString &n, const QString &p, LoginForm::Done d) {
            record(u"confirm "_s + c + u' ' + n + u' ' + p, d);
        };
        form->onRecoverPassword = [=](const QString &n, LoginForm::Done d) { record(u"recover "_s + n, d); };
        form->show();
    }

    // Each row runs with its own init(), so the form and the call list start fresh for it.
    void validators_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userError");
        QTest::addColumn<QString>("passwordError");
        // The rows stand on both sides of each limit: two characters fail and three pass for the
        // user name, five fail and six pass for the password. An empty error means accepted.
        QTest::newRow("2-char user") << u"ab"_s << u"123456"_s << u"请输入正确的用户名！"_s << QString();
        QTest::newRow("3-char user") << u"abc"_s << u"123456"_s << QString() << QString();
        QTest::newRow("5-char password") << u"abc"_s << u"12345"_s << QString() << u"请输入正确的密码！"_s;
        QTest::newRow("both short") << u"a"_s << u""_s << u"请输入正确的用户名！"_s
                                    << u"请输入正确的密码！"_s;
        QTest::newRow("3 Chinese characters") << u"张三丰"_s << u"密码密码密码"_s << QString() << QString();
    }
    void validators() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, userError);
        QFETCH(QString, passwordError);
        // A validator returns no value when it accepts; value_or turns that into the empty string
        // the rows expect.
        QCOMPARE(LoginValidators::user(user).value_or(QString()), userError);
        QCOMPARE(LoginValidators::password(password).value_or(QString()), passwordError);

        // The same input now goes through the form, which has to show both errors at once when
        // both fields are short.
        field("userField")->setText(user);
        field("passwordField")->setText(password);
        press("submitButton");
        QCOMPARE(label("userError")->text(), userError);
        QCOMPARE(label("passwordError")->text(), passwordError);
        QCOMPARE(calls.size(),
                 userError.isEmpty() && passwordError.isEmpty() ? 1 : 0); // no request when refused
    }

    void loginCompletesWithTheAnimation() {
        QSignalSpy completed(form.get(), &LoginForm::submitAnimationCompleted);
        field("userField")->setText(u"user@example.com"_s);
        field("passwordField")->setText(u"secret1"_s);
        QTest::keyClick(field("passwordField"), Qt::Key_Return);
        QCOMPARE(calls, QStringList{u"login user@example.com secret1"_s});
        // The signal may arrive only once the event loop runs, so this polls instead of comparing
        // at once.
        QTRY_COMPARE(completed.count(), 1);
    }

    void errorIsShownAndTheFormStays() {
        QSignalSpy completed(form.get(), &LoginForm::submitAnimationCompleted);
        nextError = u"未知错误"_s;
        field("userField")->setText(u"user@example.com"_s);
        field("passwordField")->setText(u"secret1"_s);
        press("submitButton");
        QCOMPARE(form->noticeTitle(), u"Error"_s);
        QCOMPARE(form->noticeText(), u"未知错误"_s);
        QCOMPARE(form->mode(), LoginForm::Mode::Login);
        QVERIFY(!form->isBusy());
        // Gives a wrongly started completion time to arrive; without the wait a count of 0 would
        // prove little.
        QTest::qWait(20);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(field("passwordField")->text(), u"secret1"_s); // nothing typed is lost
    }

    void signupChecksTheSecondPasswordThenAsksForTheCode() {
        press("switchButton");
        QCOMPARE(form->mode(), LoginForm::Mode::Signup);
        field("userField")->setText(u"user@example.com"_s);
        field("passwordField")->setText(u"secret1"_s);
        field("confirmPasswordField")->setText(u"secret2"_s);
        press("submitButton");
        QCOMPARE(label("confirmPasswordError")->text(), u"Password do not match!"_s);
        QVERIFY(calls.isEmpty());

        // Only the second password is corrected: the name and first password must have survived
        // the refusal.
        field("confirmPasswordField")->setText(u"secret1"_s);
        press("submitButton");
        QCOMPARE(calls, QStringList{u"signup user@example.com"_s});
        QCOMPARE(form->mode(), LoginForm::Mode::ConfirmCode);

        press("submitButton"); // no code typed
        QCOMPARE(label("codeError")->text(), u"Confirmation code is empty"_s);
        // Still the signup alone, so the empty code was stopped before any request.
        QCOMPARE(calls.size(), 1);

        press("resendButton");
        QCOMPARE(calls.last(), u"resend user@example.com"_s);
        QCOMPARE(form->noticeText(), u"新的邮件已经发送，请注意查看！"_s);

        nextError = u"验证码错误"_s;
        field("codeField")->setText(u"123456"_s);
        press("submitButton");
        // The name and password were typed in the signup step and must be carried over to this
        // one.
        QCOMPARE(calls.last(), u"confirm 123456 user@example.com secret1"_s);
        QCOMPARE(form->noticeTitle(), u"Error"_s);
        QCOMPARE(form->mode(), LoginForm::Mode::ConfirmCode);
    }

    void recoveryNeedsOnlyTheUserName() {
        // The password field stays empty from here on, and must not hold the request back.
        press("forgotButton");
        QCOMPARE(form->mode(), LoginForm::Mode::Recover);
        field("userField")->setText(u"user@example.com"_s);
        press("submitButton");
        QCOMPARE(calls, QStringList{u"recover user@example.com"_s});
        QCOMPARE(form->noticeTitle(), u"Success"_s);
        QCOMPARE(form->noticeText(), u"密码重置成功"_s);
        QCOMPARE(form->mode(), LoginForm::Mode::Login);
    }

    void chineseInputThroughTheInputMethod() {
        QLineEdit *user = field("userField");
        user->setFocus();
        // Text still being composed is not part of text(). The commit event has an empty preedit,
        // so it ends the composition and leaves only the three committed characters, just enough
        // for the user name check.
        QInputMethodEvent preedit(u"zhang"_s, {});
        QCoreApplication::sendEvent(user, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(u"张三丰"_s);
        QCoreApplication::sendEvent(user, &commit);
        QCOMPARE(user->text(), u"张三丰"_s);
        field("passwordField")->setText(u"secret1"_s);
        press("submitButton");
        QCOMPARE(calls, QStringList{u"login 张三丰 secret1"_s});
    }

    void lateAnswerAfterTheFormIsGoneIsIgnored() {
        LoginForm::Done kept;
        // Keeps the answer instead of giving it, so the form stays busy after the press.
        form->onLogin = [&kept](const QString &, const QString &, LoginForm::Done d) { kept = std::move(d); };
        field("userField")->setText(u"user@example.com"_s);
        field("passwordField")->setText(u"secret1"_s);
        press("submitButton");
        QVERIFY(form->isBusy());
        press("submitButton"); // a second press while waiting sends nothing more
        form.reset();
        kept(std::nullopt); // must not crash
    }
};

QTEST_MAIN(TstLoginForm)
#include "tst_loginform.moc"
