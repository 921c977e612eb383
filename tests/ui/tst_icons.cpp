#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"

#include <QFontInfo>
#include <QPainter>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::prepare(); }

    // A name finds its own glyph wherever it stands in the icon list, and never a longer name that starts
    // with it or a name it ends with.
    void nameFindsItsGlyph_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("codepoint"); // 0: unknown
        QTest::newRow("first in the list") << u"10k"_s << 0xe951u;
        QTest::newRow("last in the list") << u"zoom_out_map"_s << 0xe56bu;
        QTest::newRow("start of longer names") << u"home"_s << 0xe88au;
        QTest::newRow("one of those") << u"home_filled"_s << 0xe9b2u;
        QTest::newRow("end of a name") << u"ome"_s << 0u;
        QTest::newRow("part of a line") << u"home e88a"_s << 0u;
        QTest::newRow("across two lines") << u"home e88a\nhome_filled"_s << 0u;
        QTest::newRow("not lower case") << u"Home"_s << 0u;
        QTest::newRow("empty") << QString() << 0u;
        QTest::newRow("unknown") << u"no_such_icon"_s << 0u;
    }
    void nameFindsItsGlyph() {
        QFETCH(QString, name);
        QFETCH(uint, codepoint);
        QCOMPARE(Icons::exists(name), codepoint != 0);
        const QImage drawn = Icons::pixmap(name, 24, Qt::black, 1.0).toImage();
        QImage expected(24, 24, drawn.format());
        expected.fill(Qt::transparent);
        if (codepoint) {
            QPainter p(&expected);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(Fonts::materialIcons(24));
            p.setPen(Qt::black);
            const char32_t c = codepoint;
            p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QString::fromUcs4(&c, 1));
        }
        QCOMPARE(drawn, expected);
        // Asked again (answered from what was found before), the same.
        QCOMPARE(Icons::exists(name), codepoint != 0);
    }

    // The icon fonts come from the program's own data: drawn with a stand-in font the glyphs would be boxes.
    void iconFontsAreTheBundledOnes() {
        QCOMPARE(QFontInfo(Fonts::materialIcons(24)).family(), u"Material Icons"_s);
        QCOMPARE(QFontInfo(Fonts::brandIcons(24)).family(), u"FontAwesome"_s);
        QVERIFY(Icons::exists(u"telegram"_s));
    }
};

QTEST_MAIN(TstIcons)
#include "tst_icons.moc"
