/*
 * Keeps the service's data in SQLite and fills an empty database with demo accounts, lines, goods
 * and invites. open() comes first: it registers a connection under m_connection, and later queries
 * look it up by that name. select(), selectOne() and exec() go through run(), which leaves the
 * error text in m_lastError for the caller. transaction() counts its depth, so createUser() can
 * run on its own or as a step of seed(). Qt ties a connection to the thread that opened it, so an
 * object has to be used from that thread.
 */
#include "DemoDatabase.h"

#include "PasswordHasher.h"
#include "ServiceOptions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
constexpr double kTrafficTotalGb = 100;
// Days from an account's creation to its first reset_ms: created on 1 March, it resets on 31
// March.
constexpr int kTrafficPeriodDays = 30;
constexpr int kWelcomeCouponDays = 30;

// Plain char16_t pointers let the table be constexpr; seed() turns them into QString when it
// inserts the rows.
struct SeedLine {
    const char16_t *name;
    const char16_t *region;
    const char16_t *tags;
    int userCount;
    int status;
};

// Names match the flag images under assets/flags; the last line is down for maintenance.
constexpr SeedLine kSeedLines[] = {
    {u"日本", u"东京", u"低延迟,流媒体", 128, 1}, {u"德国", u"法兰克福", u"稳定,大带宽", 64, 1},
    {u"法国", u"巴黎", u"稳定", 37, 1},           {u"荷兰", u"阿姆斯特丹", u"大带宽,游戏", 85, 1},
    {u"瑞典", u"斯德哥尔摩", u"低负载", 12, 1},   {u"瑞士", u"苏黎世", u"维护中", 0, -1},
};

struct SeedGoods {
    const char16_t *name;
    double amount;
    const char16_t *description;
    int months; // 0: a traffic reset
};

// The order matters: the table is empty when seed() inserts these, so SQLite numbers them from 1.
// The coupons in createUser() rely on ids 1, 2 and 4 being the month card, the season card and the
// traffic reset. Add new goods at the end.
constexpr SeedGoods kSeedGoods[] = {
    {u"月卡", 15, u"流量每月重置", 1},     {u"季卡", 40, u"热销推荐", 3},
    {u"年卡", 148, u"已优惠32元", 12},     {u"流量重置", 5, u"立即恢复全部流量", 0},
    {u"两年卡", 288, u"长期用户首选", 24},
};

// Leaves out I, O, 0 and 1, which are easily confused when read or typed. The 32 characters left
// give 32^6, about 1.07 billion, codes of six characters.
QString inviteCodeAlphabet() {
    return u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s;
}
} // namespace

DemoDatabase::DemoDatabase()
    : m_connection(u"demo-service-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

// The inner block ends the life of the QSqlDatabase handle before removeDatabase(), because Qt
// complains about a connection that is still in use when a handle to it exists. The false argument
// keeps the lookup from opening a connection just to close it.
DemoDatabase::~DemoDatabase() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// On failure the reason is written to *error, so error must not be null.
bool DemoDatabase::open(const QString &path, const QDateTime &now, int lineBasePort, QString *error) {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    exec(u"PRAGMA foreign_keys = ON"_s);
    if (!createSchema() || !seed(now, lineBasePort)) {
        *error = m_lastError;
        return false;
    }
    return true;
}

// Values are bound by position: the first one goes to the first "?", and so on. A success does not
// clear m_lastError, so its text only means something right after a failed call.
bool DemoDatabase::run(QSqlQuery &query, const QString &sql, const QVariantList &values) {
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    return true;
}

// Because a row is a map, two result columns with the same name collapse into the later one; joins
// need an alias for such columns.
QList<QVariantMap> DemoDatabase::select(const QString &sql, const QVariantList &values) {
    QList<QVariantMap> rows;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!run(query, sql, values))
        return rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        rows.append(row);
    }
    return rows;
}

// An empty map stands both for "no such row" and for a failed query. All rows are fetched before
// the first is taken, so a query that may match many should carry a LIMIT.
QVariantMap DemoDatabase::selectOne(const QString &sql, const QVariantList &values) {
    const QList<QVariantMap> rows = select(sql, values);
    return rows.isEmpty() ? QVariantMap() : rows.constFirst();
}

// True means the statement ran, not that it changed a row: an UPDATE whose WHERE matches nothing
// also returns true.
bool DemoDatabase::exec(const QString &sql, const QVariantList &values) {
    QSqlQuery query(QSqlDatabase::database(m_connection));
    return run(query, sql, values);
}

bool DemoDatabase::transaction(const std::function<bool()> &body) {
    // SQLite has no nested transactions: an inner one is part of the outer, which commits or rolls back
    // the whole.
    if (m_transactionDepth > 0) {
        // A false from an inner body undoes nothing by itself. The outer body has to return false
        // as well, as seed() does when createUser() gives -1; otherwise the outer commit keeps
        // what the inner one had already written.
        ++m_transactionDepth;
        const bool done = body();
        --m_transactionDepth;
        return done;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.transaction()) {
        m_lastError = db.lastError().text();
        return false;
    }
    // Raised before the body runs, so that a transaction() call inside it takes the nested branch
    // above instead of starting a second one.
    ++m_transactionDepth;
    const bool done = body();
    --m_transactionDepth;
    if (done && db.commit())
        return true;
    // Only a failed commit gets here with done set. Its error is saved before rollback(), which
    // could replace it; when the body failed, m_lastError is left as it was.
    if (done)
        m_lastError = db.lastError().text();
    db.rollback();
    return false;
}

// Runs at each start, and IF NOT EXISTS makes that harmless for existing tables. It also means
// that a column added here does not reach a database that already has the table. The *_ms columns
// hold milliseconds since the epoch.
bool DemoDatabase::createSchema() {
    const QString statements[] = {
        u"CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, email TEXT UNIQUE NOT NULL, "
        "password TEXT NOT NULL, is_admin INTEGER NOT NULL DEFAULT 0, device_id TEXT, "
        "invite_code TEXT UNIQUE NOT NULL, created_ms INTEGER NOT NULL, due_ms INTEGER NOT NULL, "
        "used_gb REAL NOT NULL DEFAULT 0, total_gb REAL NOT NULL, reset_ms INTEGER NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS sessions(token_digest TEXT PRIMARY KEY, "
        "user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, expires_ms INTEGER NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS signup_codes(email TEXT PRIMARY KEY, code TEXT NOT NULL, attempts "
        u"INTEGER NOT NULL DEFAULT 0, "
        "expires_ms INTEGER NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS lines(id INTEGER PRIMARY KEY, name TEXT NOT NULL, region TEXT NOT NULL, "
        "address TEXT NOT NULL, tags TEXT NOT NULL, user_count INTEGER NOT NULL, status INTEGER NOT NULL, "
        "port INTEGER NOT NULL, uuid TEXT NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS goods(id INTEGER PRIMARY KEY, name TEXT NOT NULL, amount REAL NOT NULL, "
        "description TEXT NOT NULL, months INTEGER NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS orders(order_no TEXT PRIMARY KEY, "
        "user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
        "goods_id INTEGER NOT NULL REFERENCES goods(id), amount REAL NOT NULL, status INTEGER NOT NULL, "
        "created_ms INTEGER NOT NULL, paid_ms INTEGER)"_s,
        u"CREATE TABLE IF NOT EXISTS coupons(id INTEGER PRIMARY KEY, "
        "user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, goods_id INTEGER NOT NULL, "
        "name TEXT NOT NULL, content TEXT NOT NULL, lose_time TEXT NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS invites(id INTEGER PRIMARY KEY, "
        "inviter_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, email TEXT NOT NULL, "
        "content TEXT NOT NULL, create_time TEXT NOT NULL)"_s,
    };
    for (const QString &statement : statements) {
        if (!exec(statement))
            return false;
    }
    return true;
}

// The account and its coupons are stored together or not at all. An email that is already taken
// breaks the UNIQUE rule of the insert, so the result is -1 and the existing account stays as it
// was.
qint64 DemoDatabase::createUser(const QString &email, const QString &passwordHash, const QString &deviceId,
                                bool admin, const QDateTime &now, const QDateTime &due) {
    qint64 id = -1;
    const bool done = transaction([&] {
        QString inviteCode;
        // Invitation codes are short; retry the rare clash rather than fail the sign-up.
        for (int attempt = 0; attempt < 5 && inviteCode.isEmpty(); ++attempt) {
            const QString candidate = PasswordHasher::randomText(inviteCodeAlphabet(), 6);
            if (selectOne(u"SELECT id FROM users WHERE invite_code = ?"_s, {candidate}).isEmpty())
                inviteCode = candidate;
        }
        if (inviteCode.isEmpty())
            return false;
        // An empty device id is stored as NULL, which keeps "no device" apart from a real value.
        // used_gb is the literal 0 in the statement, so it has no entry in the value list.
        if (!exec(u"INSERT INTO users(email, password, is_admin, device_id, invite_code, created_ms, due_ms, "
                  "used_gb, total_gb, reset_ms) VALUES(?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"_s,
                  {email, passwordHash, admin ? 1 : 0, deviceId.isEmpty() ? QVariant() : QVariant(deviceId),
                   inviteCode, now.toMSecsSinceEpoch(), due.toMSecsSinceEpoch(), kTrafficTotalGb,
                   now.addDays(kTrafficPeriodDays).toMSecsSinceEpoch()}))
            return false;
        // The email is unique, so this finds the row just inserted; the coupons need its id.
        id = selectOne(u"SELECT id FROM users WHERE email = ?"_s, {email}).value(u"id"_s).toLongLong();
        const QString loseTime = now.addDays(kWelcomeCouponDays).toString(u"yyyy-MM-dd"_s);
        const struct {
            // Row id in goods. coupons.goods_id has no REFERENCES clause on purpose of order:
            // seed() creates its accounts, and with them these coupons, before any goods exist.
            int goodsId;
            QString name;
            QString content;
        } coupons[] = {
            {1, u"月卡优惠券"_s, u"购买月卡立减3元"_s},
            {2, u"季卡优惠券"_s, u"购买季卡立减8元"_s},
            {4, u"流量重置券"_s, u"免费重置一次本月流量"_s},
        };
        for (const auto &coupon : coupons) {
            if (!exec(
                    u"INSERT INTO coupons(user_id, goods_id, name, content, lose_time) VALUES(?, ?, ?, ?, ?)"_s,
                    {id, coupon.goodsId, coupon.name, coupon.content, loseTime}))
                return false;
        }
        return true;
    });
    // id may already be set when a coupon insert fails and the row is rolled back, so done
    // decides, not id.
    return done ? id : -1;
}

// One transaction for the whole seed: the accounts are what marks a database as seeded, so a first start
// interrupted after them would otherwise leave a database without lines and goods for good.
bool DemoDatabase::seed(const QDateTime &now, int lineBasePort) {
    // Any account at all counts as seeded, so later starts leave the data alone, and a changed
    // lineBasePort does not alter ports stored earlier.
    if (!selectOne(u"SELECT id FROM users LIMIT 1"_s).isEmpty())
        return true;
    // The transactions inside createUser() join this one, so a failure further down also takes the
    // accounts back and the next start seeds again.
    return transaction([&] {
        const qint64 admin =
            createUser(kAdminEmail, PasswordHasher::hash(kAdminPassword), {}, true, now, now.addYears(10));
        // Dated two months back but paid up for 30 more days, which gives an account with some
        // history that is still valid.
        const qint64 demo = createUser(kDemoUserEmail, PasswordHasher::hash(kDemoUserPassword), {}, false,
                                       now.addMonths(-2), now.addDays(30));
        // The due date lies five days in the past, so this account shows the expired state from
        // the first start.
        const qint64 expired = createUser(kExpiredUserEmail, PasswordHasher::hash(kDemoUserPassword), {},
                                          false, now.addMonths(-3), now.addDays(-5));
        if (admin < 0 || demo < 0 || expired < 0)
            return false;
        // createUser() set reset_ms to 30 days after a creation date two months ago, which is
        // already past. This moves it 12 days ahead and adds some used traffic.
        if (!exec(u"UPDATE users SET used_gb = 12.5, reset_ms = ? WHERE id = ?"_s,
                  {now.addDays(12).toMSecsSinceEpoch(), demo}))
            return false;
        int index = 0;
        for (const SeedLine &line : kSeedLines) {
            // Lines get consecutive ports in table order, the one under maintenance included: a
            // base of 20000 gives 20000 to 20005 for the six lines. A base of 0 falls back to the
            // default here, and DemoService::startLineCore() replaces the ports of active lines
            // later.
            const int base = lineBasePort > 0 ? lineBasePort : ServiceOptions::kDefaultLineBasePort;
            if (!exec(u"INSERT INTO lines(name, region, address, tags, user_count, status, port, uuid) "
                      "VALUES(?, ?, '127.0.0.1', ?, ?, ?, ?, ?)"_s,
                      {QString::fromUtf16(line.name), QString::fromUtf16(line.region),
                       QString::fromUtf16(line.tags), line.userCount, line.status, base + index,
                       QUuid::createUuid().toString(QUuid::WithoutBraces)}))
                return false;
            ++index;
        }
        for (const SeedGoods &goods : kSeedGoods) {
            if (!exec(u"INSERT INTO goods(name, amount, description, months) VALUES(?, ?, ?, ?)"_s,
                      {QString::fromUtf16(goods.name), goods.amount, QString::fromUtf16(goods.description),
                       goods.months}))
                return false;
        }
        const struct {
            QString email;
            QString content;
            int daysAgo;
        } invites[] = {
            {u"li***@example.com"_s, u"好友注册并购买季卡，返利7天会员时长"_s, 20},
            {u"wa***@example.com"_s, u"好友注册并购买年卡，返利30天会员时长"_s, 3},
        };
        for (const auto &invite : invites) {
            if (!exec(u"INSERT INTO invites(inviter_id, email, content, create_time) VALUES(?, ?, ?, ?)"_s,
                      {demo, invite.email, invite.content,
                       now.addDays(-invite.daysAgo).toString(u"yyyy-MM-dd HH:mm:ss"_s)}))
                return false;
        }
        return true;
    });
}
