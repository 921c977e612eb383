// Renders the SVG sources under assets/src into the PNG assets the client bundles. Run by hand after an
// SVG changes; the PNGs are committed so that the build needs no SVG step.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: render-assets <assets dir>\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    struct Job {
        QString source;
        QString target;
        int size;
    };
    const Job jobs[] = {
        {u"src/icon.svg"_s, u"icon.png"_s, 256},
        {u"src/dialog-warning.svg"_s, u"imgs/dialog/warning.png"_s, 128},
        {u"src/dialog-success.svg"_s, u"imgs/dialog/success.png"_s, 128},
        {u"src/dialog-info.svg"_s, u"imgs/dialog/info.png"_s, 128},
        {u"src/dialog-error.svg"_s, u"imgs/dialog/error.png"_s, 128},
    };
    int failures = 0;
    for (const Job &job : jobs) {
        QSvgRenderer renderer(dir + u'/' + job.source);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(job.source));
            ++failures;
            continue;
        }
        QImage image(job.size, job.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        if (!image.save(dir + u'/' + job.target)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(job.target));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
