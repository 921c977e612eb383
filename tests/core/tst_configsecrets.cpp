#include "core/common/ConfigSecrets.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// What of a core's line may be shown, by the configuration the core was started with. The core reads
// comments that a JSON reader does not: a configuration with them must still give up its secrets, read as
// the core reads it, or else nothing of the core is shown.
class TstConfigSecrets : public QObject {
    Q_OBJECT
private slots:
    void coreLineWithoutTheSecrets_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("shown"); // empty: nothing of the core may be shown
        const QString refused = u"invalid UUID: *** for vnext.example"_s;
        QTest::newRow("plain") << QByteArray(R"({"users":[{"id":"S3CRET-ID"}]})") << refused;
        QTest::newRow("key in capitals") << QByteArray(R"({"users":[{"ID":"S3CRET-ID"}]})") << refused;
        QTest::newRow("line comment")
            << QByteArray("// line 3\n{\"users\":[{\"id\":\"S3CRET-ID\"}]}") << refused;
        QTest::newRow("hash comment")
            << QByteArray("# line 3\n{\"users\":[{\"id\":\"S3CRET-ID\"}]} # end") << refused;
        QTest::newRow("block comment over lines")
            << QByteArray("{/* the\n line's\n users */\"users\":[{\"id\":\"S3CRET-ID\"}]}") << refused;
        QTest::newRow("comment marks inside strings")
            << QByteArray("{\"address\":\"http://a#b/" "*\",\"q\":\"\\\"//\",\"users\":[{\"id\":\"S3CRET-ID\"}]}")
            << refused;
        // A star and a line break end the block only together with the slash on the next line, as the core
        // reads it: the id is read by the core and must be found here too.
        QTest::newRow("star, line break, slash ends the block")
            << QByteArray("{\"a\":1 /* *\n/ ,\"users\":[{\"id\":\"S3CRET-ID\"}] /* */ }") << refused;
        QTest::newRow("not read whole") << QByteArray(R"({"users":[{"id":"S3CRET-ID"}],})") << QString();
        QTest::newRow("not an object") << QByteArray(R"(["S3CRET-ID"])") << QString();
        QTest::newRow("unfinished comment")
            << QByteArray("{\"users\":[{\"id\":\"S3CRET-ID\"}]} /*") << refused;
    }
    void coreLineWithoutTheSecrets() {
        QFETCH(QByteArray, config);
        QFETCH(QString, shown);
        const ConfigSecrets secrets = ConfigSecrets::of(config);
        QCOMPARE(secrets.redact(u"invalid UUID: S3CRET-ID for vnext.example"_s), shown);
        QCOMPARE(secrets.known(), !shown.isEmpty());
    }

    // A secret inside a longer one is not left half shown.
    void longerSecretGoesWhole() {
        const ConfigSecrets secrets = ConfigSecrets::of(R"({"id":"abc","password":"xxabcxx-long-key"})");
        QCOMPARE(secrets.redact(u"bad key xxabcxx-long-key, bad id abc"_s), u"bad key ***, bad id ***"_s);
    }

    // Nothing known, nothing shown: the state before any configuration.
    void noConfigurationShowsNothing() { QCOMPARE(ConfigSecrets().redact(u"anything"_s), QString()); }
};

QTEST_GUILESS_MAIN(TstConfigSecrets)
#include "tst_configsecrets.moc"
