// Renders the kit's widgets and the splash screen into PNG files, so that anyone can look at them
// without clicking through the client. Usage: screenshots [output dir] (default build/dev/screenshots).
#include "Shots.h"
#include "app/MyApp.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/AppWindow.h"
#include "ui/kit/BottomSheet.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/LoginForm.h"
#include "ui/kit/MarqueeStrip.h"
#include "ui/kit/MessageDialog.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/NetworkImage.h"
#include "ui/kit/QrCodeView.h"
#include "ui/kit/SideMenu.h"
#include "ui/kit/Style.h"
#include "ui/screens/home/HomeMenu.h"
#include "ui/screens/login/LoginPage.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// A screen of the home colours with some content, to show what overlays cover.
QWidget *sampleScreen(const QString &title) {
    auto *page = new QWidget;
    page->setObjectName(u"samplePage"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    // Only the page, picked by its object name, gets the background; the labels on it get white
    // text.
    page->setStyleSheet(u"#samplePage { background: %1; } QLabel { color: white; }"_s.arg(
        QColor::fromRgba(Style::kGrayColor).name()));
    auto *column = new QVBoxLayout(page);
    auto *label = new QLabel(title, page);
    label->setFont(Fonts::text(22, QFont::Bold));
    column->addWidget(label, 0, Qt::AlignHCenter);
    auto *body = new QLabel(u"优质线路【连接数少速度可能更快】\n我的时长\n国际加速器"_s, page);
    body->setFont(Fonts::text(Style::kBodyFontSize));
    column->addWidget(body, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Norvel加速器"_s);
    // Needs the QApplication above, and comes before the first widget asks for a font.
    Fonts::load();
    // With scale 0 animations end at once, so a picture never catches one halfway. The area
    // functions called at the end count on this value: a step that raises it for a toast puts it
    // back to 0.
    Motion::setTimeScale(0);
    // The default is relative to the folder the tool is started from.
    Shots::setDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"build/dev/screenshots"_s);

    {
        // The root as the user first sees it.
        AppWindow *window = Shots::newWindow();
        auto *root = new MyApp(window, 60 * 1000);
        window->layout()->addWidget(root);
        // Taken before any page is pushed, while the root still shows its splash.
        Shots::save(u"splash"_s, window);

        // Gives the overlay and the dialogs below a page to cover. It stays in place for the rest
        // of this block.
        root->navigator()->push(sampleScreen(u"首页"_s));
        root->overlay()->showLoading(u"正在检查版本信息..."_s);
        Shots::save(u"overlay-loading"_s, window);
        // At time scale 0 a toast would hide before it is shot; this keeps it up for the shot.
        Motion::setTimeScale(0.2);
        root->overlay()->showInfo(u"请先关闭加速后切换模式"_s);
        Shots::save(u"toast-info"_s, window);
        root->overlay()->showSuccess(u"已为您切换至【香港 01】加速节点"_s);
        Shots::save(u"toast-success"_s, window);
        root->overlay()->showError(u"连接服务器超时"_s);
        Shots::save(u"toast-error"_s, window);
        // Clears the last toast, so that the dialog pictures show nothing above the dialog.
        root->overlay()->dismiss();
        Motion::setTimeScale(0);

        // The callback is empty because closeLayers() rejects the dialog; nothing here ever
        // confirms it.
        MessageDialog::confirm(root, u"确认退出登录账号吗？"_s, [] {});
        Shots::save(u"dialog-confirm"_s, window);
        Shots::closeLayers(window);
        MessageDialog::notice(root, u":/assets/imgs/dialog/error.png"_s, u"登录信息已过期"_s, QString(),
                              u"确定"_s);
        Shots::save(u"dialog-notice"_s, window);
        Shots::closeLayers(window);
        MessageDialog::notice(root, QString(), u"未支付订单提醒"_s,
                              u"您有未支付的订单，请稍后再试或将其取消。"_s, u"查看"_s);
        Shots::save(u"dialog-notice-text"_s, window);
        Shots::closeLayers(window);
        // Filled in by hand, since this dialog has a warning line and two button texts besides its
        // icon, title and message.
        MessageDialog::Options repair;
        repair.iconPath = u":/assets/imgs/dialog/warning.png"_s;
        repair.title = u"IE代理配置"_s;
        repair.message =
            u"关机强制中断了代理后，系统可能无法正常上网，手动关闭代理，或者配置自动处理IE代理。"_s;
        repair.warning = u"建议关闭杀毒软件后进行设置"_s;
        repair.cancelText = u"取消"_s;
        repair.confirmText = u"配置"_s;
        MessageDialog::open(root, repair);
        Shots::save(u"dialog-warning"_s, window);
        Shots::closeLayers(window);

        ActionSheet::open(root, u"请选择加速类型"_s, {u"智能代理"_s, u"全局代理"_s}, [](int) {});
        Shots::save(u"action-sheet"_s, window);
        Shots::closeLayers(window);

        // Has no parent yet; it is handed to the bottom sheet once its column is filled.
        auto *sheetContent = new QWidget;
        auto *sheetColumn = new QVBoxLayout(sheetContent);
        auto *sheetLabel = new QLabel(u"套餐选择"_s, sheetContent);
        sheetLabel->setFont(Fonts::text(Style::kTitleFontSize, QFont::Bold));
        sheetColumn->addWidget(sheetLabel, 0, Qt::AlignHCenter);
        sheetColumn->addStretch();
        BottomSheet::open(root, sheetContent, Style::kPackageSheetHeight);
        Shots::save(u"bottom-sheet"_s, window);
        // Raised only around the toast. The sheet is open already and stays open for the next two
        // pictures, which show a toast and the loading overlay on top of a modal layer.
        Motion::setTimeScale(0.2);
        root->overlay()->showError(u"连接服务器超时"_s);
        Shots::save(u"bottom-sheet-toast-error"_s, window);
        Motion::setTimeScale(0);
        root->overlay()->showLoading(u"正在创建订单..."_s);
        Shots::save(u"bottom-sheet-loading"_s, window);
        // The overlay goes first, then the sheet under it, so the window is bare before it is
        // deleted.
        root->overlay()->dismiss();
        Shots::closeLayers(window);
        delete window;
    }
    {
        AppWindow *window = Shots::newWindow();
        auto *menuPanel = new QWidget;
        auto *menuColumn = new QVBoxLayout(menuPanel);
        menuColumn->setContentsMargins(24, 80, 12, 24);
        // The home screen's own items, so that the sample follows the menu.
        for (const QString &item : HomeMenu::kItemTexts) {
            auto *label = new QLabel(item, menuPanel);
            label->setFont(Fonts::text(Style::kBodyFontSize + 2));
            label->setStyleSheet(u"color: white; padding: 10px 0;"_s);
            menuColumn->addWidget(label);
        }
        menuColumn->addStretch();
        // The menu takes both the screen and the panel that slides in beside it, and goes into the
        // window as one widget.
        auto *menu = new SideMenu(sampleScreen(u"首页"_s), menuPanel);
        menu->setBackdropColor(QColor::fromRgba(Style::kAmberColor));
        window->layout()->addWidget(menu);
        // Lets the window lay the menu out at its real size before it opens.
        Shots::settle();
        menu->open();
        Shots::save(u"side-menu"_s, window);
        delete window;
    }
    {
        AppWindow *window = Shots::newWindow();
        auto *page = new QWidget;
        page->setObjectName(u"stripPage"_s);
        page->setAttribute(Qt::WA_StyledBackground);
        page->setStyleSheet(
            u"#stripPage { background: %1; }"_s.arg(QColor::fromRgba(Style::kPageGreyColor).name()));
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new MarqueeStrip(
            u"线路延迟情况仅提供参考，与实际使用体验无关，不同地区和不同宽带在使用也会有不同的效果！"_s,
            page));
        column->addSpacing(20);
        auto *qr = new QrCodeView(u"http://127.0.0.1:18199/"_s, page);
        column->addWidget(qr, 0, Qt::AlignHCenter);
        column->addSpacing(20);
        // Two images side by side: the first is given a file address, the second no address at
        // all, so one picture shows NetworkImage in both cases.
        auto *image = new NetworkImage(page);
        image->setFixedSize(120, 120);
        image->setUrl(QUrl(u"file:///not-allowed.png"_s));
        auto *loading = new NetworkImage(page);
        loading->setFixedSize(120, 120);
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(image);
        row->addSpacing(20);
        row->addWidget(loading);
        row->addStretch();
        column->addLayout(row);
        column->addStretch();
        window->layout()->addWidget(page);
        Shots::save(u"strip-qr-image"_s, window);
        delete window;
    }
    {
        AppWindow *window = Shots::newWindow();
        auto *form = new LoginForm(LoginPage::texts());
        // The validator returns the text to show, or nullopt when the value passes. "ab" has two
        // characters and fails the test for three; the mail address typed later passes.
        form->userValidator = [](const QString &v) -> std::optional<QString> {
            if (v.size() < 3)
                return u"请输入正确的用户名！"_s;
            return std::nullopt;
        };
        // Answers at once with an error text, so the failed login is shown without a server or a
        // wait.
        form->onLogin = [](const QString &, const QString &, LoginForm::Done done) { done(u"未知错误"_s); };
        window->layout()->addWidget(form);
        Shots::save(u"login"_s, window);
        form->findChild<QLineEdit *>(u"userField"_s)->setText(u"ab"_s);
        // The short user name is refused by the validator, which is the notice this picture is
        // for.
        form->findChild<QPushButton *>(u"submitButton"_s)->click();
        Shots::save(u"login-invalid"_s, window);
        form->findChild<QLineEdit *>(u"userField"_s)->setText(u"user@example.com"_s);
        form->findChild<QLineEdit *>(u"passwordField"_s)->setText(u"secret1"_s);
        // Both fields are filled in now, so the form gets as far as onLogin and shows its error.
        form->findChild<QPushButton *>(u"submitButton"_s)->click();
        Shots::save(u"login-error"_s, window);
        form->setMode(LoginForm::Mode::Signup);
        // Differs from the "secret1" still meant for the password, so submitting shows the
        // mismatch and not a finished signup.
        form->findChild<QLineEdit *>(u"confirmPasswordField"_s)->setText(u"other"_s);
        form->findChild<QPushButton *>(u"submitButton"_s)->click();
        Shots::save(u"login-signup"_s, window);
        // The mode is set directly, because no signup handler is given to this form that could
        // lead to it.
        form->setMode(LoginForm::Mode::ConfirmCode);
        Shots::save(u"login-code"_s, window);
        form->setMode(LoginForm::Mode::Recover);
        Shots::save(u"login-recover"_s, window);
        delete window;
    }
    // Each area builds its own windows and replies, and they run one after another in this
    // process, sharing the folder, the time scale and the failure count.
    Shots::homeScreens();
    Shots::homeChecks();
    Shots::loginAndLines();
    Shots::accountAndStore();
    Shots::inviteAndAdmin();
    Shots::logAndTray();
    Shots::settings();
    // Only pictures that could not be written make the exit code 1. A step that timed out and
    // printed a message does not.
    return Shots::failures() == 0 ? 0 : 1;
}
