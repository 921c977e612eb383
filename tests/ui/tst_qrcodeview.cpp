/*
 * Compares the modules of QrCodeView with a code that qrcodegen builds from the same text, then
 * checks how the version follows the text's length, up to text that fits no version.
 */
#include "ui/kit/QrCodeView.h"

#include <QtTest>

#include <qrcodegen.hpp>

using namespace Qt::StringLiterals;

class TstQrCodeView : public QObject {
    Q_OBJECT
private slots:
    void matrixIsQrcodegensVersion3AtLevelM() {
        const QString text = u"http://127.0.0.1:18199/"_s;
        QrCodeView view(text);
        const QByteArray utf8 = text.toUtf8();
        using qrcodegen::QrCode;
        // Version 3 is both minimum and maximum, -1 lets qrcodegen pick the mask, and false stops
        // it from raising the level above M.
        const QrCode expected = QrCode::encodeSegments(
            {qrcodegen::QrSegment::makeBytes(std::vector<std::uint8_t>(utf8.begin(), utf8.end()))},
            QrCode::Ecc::MEDIUM, 3, 3, -1, false);
        QCOMPARE(view.version(), 3);
        QCOMPARE(view.modules().size(), 29);
        for (int y = 0; y < 29; ++y) {
            // modules() is indexed by row first, getModule() by column first.
            for (int x = 0; x < 29; ++x)
                QCOMPARE(view.modules().at(y).at(x), expected.getModule(x, y));
        }
        QCOMPARE(view.size(), QSize(250, 250));
    }

    void textTooLongForVersion3GrowsInstead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("grows");
        QTest::newRow("42 bytes") << QString(42, u'a') << false;
        QTest::newRow("43 bytes") << QString(43, u'a') << true;
        // Bytes count, not characters: 20 characters make 60 bytes, over the 42 that version 3
        // holds at level M.
        QTest::newRow("Chinese, 3 bytes each") << QString(20, u'中') << true;
    }
    void textTooLongForVersion3GrowsInstead() {
        QFETCH(QString, text);
        QFETCH(bool, grows);
        QrCodeView view(text);
        QCOMPARE(view.version() > 3, grows);
        // A symbol has 17 + 4 * version modules a side, so 29 for version 3.
        QCOMPARE(view.modules().size(), 17 + 4 * view.version());
    }

    void beyondTheLargestSymbolDrawsNothingAndDoesNotThrow() {
        QrCodeView view(QString(4000, u'a'));
        QVERIFY(view.modules().isEmpty());
        view.grab(); // painting an empty code is fine
    }
};

QTEST_MAIN(TstQrCodeView)
#include "tst_qrcodeview.moc"
