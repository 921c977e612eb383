/*
 * Checks that a first seeding which fails halfway leaves no accounts or coupons behind and that
 * opening the same file again seeds it. A plain SQLite connection prepares the file with a trigger
 * that rejects rows in lines; DemoDatabase then fails to open it, the trigger is dropped and a
 * second DemoDatabase succeeds.
 */
#include "DemoDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The demo data of a first start: all of it or none, so that the next start seeds again.
class TstDemoDatabase : public QObject {
    Q_OBJECT
private:
    static int count(DemoDatabase &db, const QString &table) {
        return db.selectOne(u"SELECT COUNT(*) AS n FROM "_s + table).value(u"n"_s).toInt();
    }

private slots:
    void interruptedFirstSeedLeavesNothingAndTheNextStartSeedsAgain() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"demo.sqlite"_s);
        {
            // The lines table refuses rows, as if the first start ended after the accounts.
            QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"setup"_s);
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            QSqlQuery query(raw);
            QVERIFY(
                query.exec(u"CREATE TABLE lines(id INTEGER PRIMARY KEY, name TEXT NOT NULL, region TEXT NOT "
                           "NULL, address TEXT NOT NULL, tags TEXT NOT NULL, user_count INTEGER NOT NULL, "
                           "status INTEGER NOT NULL, port INTEGER NOT NULL, uuid TEXT NOT NULL)"_s));
            // RAISE(ABORT) fails the insert with this text, which the error check below looks for
            // to be sure the trigger was the cause.
            QVERIFY(query.exec(u"CREATE TRIGGER interrupt BEFORE INSERT ON lines "
                               "BEGIN SELECT RAISE(ABORT, 'interrupted'); END"_s));
            raw.close();
        }
        // Qt wants all handles to a connection gone before it is removed; the block above ends the
        // life of raw and query.
        QSqlDatabase::removeDatabase(u"setup"_s);
        {
            DemoDatabase first;
            QString error;
            QVERIFY(!first.open(path, QDateTime::currentDateTimeUtc(), 0, &error));
            QVERIFY2(error.contains(u"interrupted"_s), qPrintable(error));
            // Accounts are written before the lines, so zero here means they were rolled back.
            QCOMPARE(count(first, u"users"_s), 0);
            QCOMPARE(count(first, u"coupons"_s), 0);
            QVERIFY(first.exec(u"DROP TRIGGER interrupt"_s));
        }
        DemoDatabase next;
        QString error;
        QVERIFY2(next.open(path, QDateTime::currentDateTimeUtc(), 0, &error), qPrintable(error));
        QCOMPARE(count(next, u"users"_s), 3);
        QVERIFY(count(next, u"lines"_s) > 0);
        QVERIFY(count(next, u"goods"_s) > 0);
    }
};

QTEST_GUILESS_MAIN(TstDemoDatabase)
#include "tst_demodatabase.moc"
