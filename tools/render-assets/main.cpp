// Renders the SVG sources under assets/src into the PNG assets the client bundles and the Windows icon.
// Run by hand after an SVG changes; the results are committed so that the build needs no SVG step.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
QImage render(QSvgRenderer &renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

// An icon file with one PNG picture per size, each drawn at its size. Written here because Qt's ICO writer
// stores a single picture, and Windows picks the size it shows from the file.
bool writeIcon(QSvgRenderer &renderer, const QString &path) {
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
    QList<QByteArray> pictures;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!render(renderer, size).save(&buffer, "PNG"))
            return false;
        pictures.append(png);
    }
    QByteArray out;
    const auto put16 = [&out](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto put32 = [&](quint32 v) { put16(quint16(v & 0xffff)), put16(quint16(v >> 16)); };
    put16(0); // reserved
    put16(1); // icon
    put16(quint16(pictures.size()));
    quint32 offset = 6 + 16 * quint32(pictures.size());
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const int size = sizes[i];
        out.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size)); // 0 means 256
        out.append(char(0)).append(char(0));                                           // no palette
        put16(1);                                                                      // planes
        put16(32);                                                                     // bits per pixel
        put32(quint32(pictures[i].size()));
        put32(offset);
        offset += quint32(pictures[i].size());
    }
    for (const QByteArray &png : pictures)
        out.append(png);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}
} // namespace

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
        if (!render(renderer, job.size).save(dir + u'/' + job.target)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(job.target));
            ++failures;
        }
    }
    QSvgRenderer icon(dir + u"/src/icon.svg"_s);
    if (!icon.isValid() || !writeIcon(icon, dir + u"/icon.ico"_s)) {
        std::fputs("cannot write icon.ico\n", stderr);
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
