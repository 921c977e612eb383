// Saves the largest window an X display shows as a PNG: pictures of programs that run outside this process,
// such as the Windows client under Wine. Whatever lies over that window (its dialogs) is in the picture.
//
//   screen-grab OUT.png [--wait SECONDS]
//
// With --wait it first waits (at most SECONDS) for a window to appear and for its picture to stay still for
// half a second. Exit status 1 when no window appeared or the picture could not be written.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {
// The largest top-level window on the screen: the client's main window, not a tray or a tool window.
QRect largestWindow() {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return {};
    QRect largest;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            continue;
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
        if (geometry) {
            const QRect rect(geometry->x, geometry->y, geometry->width, geometry->height);
            if (qint64(rect.width()) * rect.height() > qint64(largest.width()) * largest.height())
                largest = rect;
        }
        std::free(geometry);
    }
    std::free(tree);
    return largest;
}

QImage grab() {
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect window = largestWindow();
    if (!screen || window.isEmpty())
        return {};
    return screen->grabWindow(0, window.x(), window.y(), window.width(), window.height()).toImage();
}
} // namespace

int main(int argc, char **argv) {
    // The display of the environment, never the offscreen platform a test session may have set.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 && !(args.size() == 4 && args.at(2) == u"--wait"_s)) {
        std::fputs("usage: screen-grab OUT.png [--wait SECONDS]\n", stderr);
        return 2;
    }
    QImage image = grab();
    if (args.size() == 4) {
        QElapsedTimer waited;
        waited.start();
        const qint64 limit = qint64(args.at(3).toDouble() * 1000);
        QImage still;
        QElapsedTimer stillFor;
        stillFor.start();
        while (waited.elapsed() < limit && (image.isNull() || image != still || stillFor.elapsed() < 500)) {
            if (image.isNull() || image != still) {
                still = image;
                stillFor.restart();
            }
            QThread::msleep(100);
            image = grab();
        }
    }
    if (image.isNull()) {
        std::fputs("screen-grab: the screen shows no window\n", stderr);
        return 1;
    }
    if (!image.save(args.at(1))) {
        std::fprintf(stderr, "screen-grab: cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
