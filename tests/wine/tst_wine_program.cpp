#include "core/common/BuildSettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Style.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <windows.h>

#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// A string value of the version resource's Chinese (PRC), Unicode table.
QString versionString(const std::vector<BYTE> &info, const wchar_t *name) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value)
        return {};
    return QString::fromWCharArray(static_cast<const wchar_t *>(value));
}

QImage drawn(const QString &text, const QFont &font) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}
} // namespace

// norvel.exe as Windows and its users see it: a GUI program with its icon and the version of the build
// settings, and Chinese text drawn with a font that has it. Under Wine, which is what this runs on, the CJK
// face comes from this machine's fonts; on the users' machines it is Microsoft YaHei, which Wine lacks.
class TstWineProgram : public QObject {
    Q_OBJECT
private:
    QString m_exe;

private slots:
    void initTestCase() {
        m_exe = qEnvironmentVariable("NORVEL_BINARY_DIR") + u"/src/app/norvel.exe"_s;
        QVERIFY2(QFileInfo::exists(m_exe), qPrintable(m_exe));
    }

    void isAGuiProgramWithItsIcon() {
        // No console window opens beside it when it is started from Explorer: the PE header's subsystem.
        QFile file(m_exe);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(4096);
        IMAGE_DOS_HEADER dos{};
        QVERIFY(head.size() >= qsizetype(sizeof dos));
        std::memcpy(&dos, head.constData(), sizeof dos);
        IMAGE_NT_HEADERS64 nt{};
        QVERIFY(dos.e_lfanew > 0 && head.size() >= dos.e_lfanew + qsizetype(sizeof nt));
        std::memcpy(&nt, head.constData() + dos.e_lfanew, sizeof nt);
        QCOMPARE(nt.Signature, DWORD(IMAGE_NT_SIGNATURE));
        QCOMPARE(nt.OptionalHeader.Subsystem, WORD(IMAGE_SUBSYSTEM_WINDOWS_GUI));
        // The icon Explorer, the taskbar and shortcuts show.
        QCOMPARE(ExtractIconExW(reinterpret_cast<LPCWSTR>(m_exe.utf16()), -1, nullptr, nullptr, 0), UINT(1));
    }

    void carriesTheVersionOfTheBuildSettings() {
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(reinterpret_cast<LPCWSTR>(m_exe.utf16()), &handle);
        QVERIFY(size > 0);
        std::vector<BYTE> info(size);
        QVERIFY(GetFileVersionInfoW(reinterpret_cast<LPCWSTR>(m_exe.utf16()), 0, size, info.data()));
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        QVERIFY(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed);
        const QStringList parts = QString::fromUtf8(BuildSettings::kClientVersion).split(u'.');
        QCOMPARE(parts.size(), 3);
        QCOMPARE(HIWORD(fixed->dwFileVersionMS), WORD(parts[0].toUInt()));
        QCOMPARE(LOWORD(fixed->dwFileVersionMS), WORD(parts[1].toUInt()));
        QCOMPARE(HIWORD(fixed->dwFileVersionLS), WORD(parts[2].toUInt()));
        QCOMPARE(versionString(info, L"ProductVersion"), QString::fromUtf8(BuildSettings::kClientVersion));
        QCOMPARE(versionString(info, L"ProductName"), u"Norvel加速器"_s);
        QCOMPARE(versionString(info, L"OriginalFilename"), u"norvel.exe"_s);
    }

    // A face without the characters draws the same empty box for each of them.
    void chineseTextIsDrawnNotBoxes() {
        Fonts::prepare();
        const QFont font = Fonts::text(Style::kBodyFontSize * 2);
        const QImage blank = drawn(QString(), font);
        QList<QImage> glyphs;
        for (const QString &character : {u"加"_s, u"速"_s, u"器"_s, u"登"_s, u"录"_s}) {
            const QImage glyph = drawn(character, font);
            QVERIFY2(glyph != blank, qPrintable(character + u" draws nothing"_s));
            for (const QImage &other : glyphs)
                QVERIFY2(glyph != other, qPrintable(character + u" draws as another character does"_s));
            glyphs.append(glyph);
        }
    }
};

QTEST_MAIN(TstWineProgram)
#include "tst_wine_program.moc"
