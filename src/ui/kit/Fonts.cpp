#include "ui/kit/Fonts.h"

#include "core/common/DebugLog.h"
#include "ui/kit/Style.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

using namespace Qt::StringLiterals;

static void initAssets() {
    Q_INIT_RESOURCE(assets);
}

namespace {
QString g_materialFamily;
QString g_brandFamily;

enum class Source { InPlace, ByName };

QString addFont(const QString &path, Source source) {
    // A font stored uncompressed in the program can be used where it lies instead of being copied to the
    // heap. A font with hinting instructions is registered by name: from data, fontconfig would choose its
    // hinting by the default font instead of by its own file, which moves its edges.
    const QResource resource(path);
    const int id = source == Source::InPlace && resource.isValid() &&
                           resource.compressionAlgorithm() == QResource::NoCompression
                       ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                             reinterpret_cast<const char *>(resource.data()), resource.size()))
                       : QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        DebugLog::write(u"字体加载失败："_s + path);
        return {};
    }
    return families.first();
}
} // namespace

void Fonts::prepare() {
    static bool prepared = false;
    if (prepared)
        return;
    initAssets();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setFont(text(Style::kBodyFontSize));
        prepared = true;
    }
}

void Fonts::load() {
    prepare();
    // Once: a font that failed to load is logged, not tried again at every icon.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    g_materialFamily = addFont(u":/assets/fonts/MaterialIcons-Regular.ttf"_s, Source::InPlace);
    g_brandFamily = addFont(u":/assets/fonts/fontawesome-webfont.ttf"_s, Source::ByName);
}

QStringList Fonts::textFamilies() {
    // Microsoft YaHei is what the users' Windows machines have; Noto Sans CJK is the Linux counterpart.
    return {u"Microsoft YaHei"_s, u"Noto Sans CJK SC"_s, u"Noto Sans CJK"_s, u"Source Han Sans SC"_s};
}

QFont Fonts::text(int pixelSize, int weight) {
    QFont f;
    f.setFamilies(textFamilies());
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont Fonts::display(int pixelSize, int weight) {
    QFont f = text(pixelSize, weight);
    // Naming the face only where it is installed lets the display font share the text font's fallback
    // list, which fontconfig would otherwise compute a second time before the first frame.
    static const bool installed = QFontDatabase::hasFamily(u"FZDaLTJ"_s);
    if (installed)
        f.setFamilies(QStringList{u"FZDaLTJ"_s} + textFamilies());
    return f;
}

QFont Fonts::materialIcons(int pixelSize) {
    load();
    QFont f(g_materialFamily);
    f.setPixelSize(pixelSize);
    return f;
}

QFont Fonts::brandIcons(int pixelSize) {
    load();
    QFont f(g_brandFamily);
    f.setPixelSize(pixelSize);
    return f;
}
