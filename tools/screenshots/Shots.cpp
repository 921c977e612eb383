/*
 * Holds the steps that the screenshot functions share: opening a window, letting it settle, saving
 * it and closing its dialogs. The output folder and the count of failed writes are kept here for
 * the whole run, so setDir() has to come before the first save().
 */
#include "Shots.h"

#include "ui/kit/AppWindow.h"
#include "ui/kit/LoadingOverlay.h"
#include "ui/kit/ModalLayer.h"
#include "ui/kit/Style.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
QString g_dir;
int g_failures = 0;
} // namespace

namespace Shots {

void setDir(const QString &dir) {
    g_dir = dir;
    QDir().mkpath(g_dir);
}

int failures() {
    return g_failures;
}

void settle() {
    // Twenty rounds of 5 ms give at least 100 ms; slower work needs a wait of its own.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

void save(const QString &name, QWidget *window) {
    settle();
    // grab() paints only this widget and the children inside it.
    QPixmap shot = window->grab();
    // Dialogs and sheets are windows of their own over the main window: paint them on top.
    QPainter painter(&shot);
    for (auto *layer : window->findChildren<ModalLayer *>()) {
        if (layer->isVisible())
            painter.drawPixmap(0, 0, layer->grab());
    }
    // The loading overlay and the toasts are a window above all of them.
    for (auto *overlay : window->findChildren<LoadingOverlay *>()) {
        if (overlay->isVisible())
            painter.drawPixmap(window->mapFromGlobal(overlay->mapToGlobal(QPoint(0, 0))), overlay->grab());
    }
    // The painter must let go of the pixmap before it is written.
    painter.end();
    const QString path = g_dir + u'/' + name + u".png"_s;
    if (!shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    } else {
        std::printf("%s\n", qPrintable(path));
    }
}

void closeLayers(QWidget *window) {
    for (auto *layer : window->findChildren<ModalLayer *>())
        layer->reject();
    settle();
}

AppWindow *newWindow() {
    auto *window = new AppWindow;
    window->resize(Style::kWindowWidth, Style::kWindowHeight);
    // Callers add their page through window->layout(), and delete the window themselves.
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    window->show();
    return window;
}

} // namespace Shots
