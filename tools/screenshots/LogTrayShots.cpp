#include "Shots.h"

#include "HomeFixture.h"
#include "app/AppTray.h"
#include "ui/kit/Style.h"
#include "ui/screens/home/HomeMenu.h"
#include "ui/screens/log/LogPage.h"
#include "ui/screens/tray/SystemTrayIcon.h"
#include "ui/screens/tray/TrayArt.h"
#include "ui/screens/tray/TrayController.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
void saveImage(const QString &name, const QImage &image) {
    auto *label = new QWidget;
    label->resize(image.size());
    QPixmap pixmap = QPixmap::fromImage(image);
    label->setAttribute(Qt::WA_DeleteOnClose);
    // Shots::save grabs a widget; a plain one painted with the picture is enough.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setBrush(QPalette::Window, pixmap);
    label->setPalette(palette);
    Shots::save(name, label);
    label->close();
}

// Both looks at the sizes a panel uses, on a dark and a light panel.
QImage iconSheet() {
    const QList<int> sides{16, 22, 32, 64};
    const int cell = 80, rowHeight = 80;
    QImage sheet(cell * sides.size(), rowHeight * 4, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sheet);
    int row = 0;
    for (QRgb panel : {Style::kGrayColor, Style::kPageGreyColor}) {
        for (TrayIcon::Look look : {TrayIcon::Look::Disconnected, TrayIcon::Look::Connected}) {
            p.fillRect(QRect(0, row * rowHeight, sheet.width(), rowHeight), QColor::fromRgba(panel));
            for (int i = 0; i < sides.size(); ++i) {
                const int side = sides.at(i);
                p.drawImage(QPoint(i * cell + (cell - side) / 2, row * rowHeight + (rowHeight - side) / 2),
                            TrayArt::image(look, side));
            }
            ++row;
        }
    }
    return sheet;
}

void shootTrayMenu(SystemTrayIcon *icon, const QString &look) {
    icon->menu()->popup(QPoint(0, 0));
    Shots::settle();
    Shots::save(u"tray-menu-"_s + look, icon->menu());
    icon->menu()->hide();
}
} // namespace

namespace Shots {

void logAndTray() {
    saveImage(u"tray-icons"_s, iconSheet());
    saveImage(u"tray-icon-disconnected"_s, TrayArt::image(TrayIcon::Look::Disconnected, 64));
    saveImage(u"tray-icon-connected"_s, TrayArt::image(TrayIcon::Look::Connected, 64));

    HomeFixture f;
    f.window->resize(Style::kWindowWidth, Style::kWindowHeight);
    if (!f.waitForHome())
        return;
    // The real icon's menu; the desktop would show the icon itself.
    auto *icon = new SystemTrayIcon;
    new AppTray(icon, f.window.get(), f.app);
    shootTrayMenu(icon, u"disconnected"_s);
    if (!f.connectHome())
        return;
    shootTrayMenu(icon, u"connected"_s);

    // The log as the run so far wrote it, opened as the menu item opens it.
    f.app->navigator()->push(new LogPage);
    save(u"log"_s, f.window.get());
    auto *page = qobject_cast<LogPage *>(f.app->navigator()->top());
    page->findChild<QLineEdit *>(u"logFilter"_s)->setText(u"ssr-user"_s);
    save(u"log-filtered"_s, f.window.get());
    page->findChild<QLineEdit *>(u"logFilter"_s)->setText(u"没有这一行"_s);
    save(u"log-no-match"_s, f.window.get());
}

} // namespace Shots
