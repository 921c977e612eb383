/*
 * Answers the client's API calls from the database, and gives the payment pages and the line core
 * what they need. A call enters through handle(), which matches it against the route table, checks
 * its values, its session and its body in that order, and then runs one handler with a filled
 * Call. Handlers return one JSON shape: statusCode, statusText and data. Orders begin in
 * recharge() and are finished by payOrder() or cancelOrder(), which take an order number and no
 * session. Time comes from the clock in the options, and the database keeps it as milliseconds
 * since the epoch.
 */
#include "DemoApi.h"

#include "DemoDatabase.h"
#include "PasswordHasher.h"
#include "core/common/BuildSettings.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// What handle() has established by the time a handler runs. A handler may rely on it without
// checking again.
struct DemoApi::Call {
    // The caller's full users row as read at the start of this call; empty on public routes.
    QVariantMap user;
    QHash<QString, QString> params;
    // Filled for POST only, so a GET handler finds it empty.
    QJsonObject body;
    // Read once per call, so that the session check and the handler judge expiry by the same
    // instant.
    QDateTime now;
};

namespace {
constexpr qint64 kSignUpCodeLifetimeMs = 10 * 60 * 1000;
constexpr int kSignUpCodeAttempts = 5;
// Used from both sides: recharge() refuses a new order while an unpaid one is younger than this,
// and payOrder() refuses an order that has reached this age. Changing one use alone would leave
// orders that block new ones but cannot be paid.
constexpr qint64 kOrderPendingMs = 15 * 60 * 1000;
constexpr int kNewUserTrialDays = 3;
constexpr int kTrafficPeriodDays = 30;
constexpr qint64 kDayMs = 24 * 3600 * 1000;
constexpr int kMinPasswordLength = 6;
constexpr int kMaxSegmentLength = 254;
// The goods row whose price getResetLlAmount() reports. payOrder() does not look at this id: it
// resets traffic for goods whose months are 0, so the row must have that too.
constexpr int kResetGoodsId = 4;
// Values of orders.status. An order leaves unpaid once, for paid or cancelled, and both of those
// are final.
constexpr int kOrderUnpaid = 0;
constexpr int kOrderPaid = 1;
constexpr int kOrderCancelled = 2;

const QString kDisplayFormat = u"yyyy-MM-dd HH:mm:ss"_s;
const QString kIsoFormat = u"yyyy-MM-ddTHH:mm:ss"_s;

// The data key is present even when there is nothing to send; it then holds JSON null.
QJsonObject reply(int code, const QString &text, const QJsonValue &data = QJsonValue::Null) {
    return QJsonObject{{u"statusCode"_s, code}, {u"statusText"_s, text}, {u"data"_s, data}};
}
QJsonObject ok(const QJsonValue &data, const QString &text = u"成功"_s) {
    return reply(200, text, data);
}
// A request turned down by a rule and a failed database write both carry code 500; only the text
// tells them apart.
QJsonObject refuse(const QString &text) {
    return reply(500, text);
}
QJsonObject internalError() {
    return refuse(u"服务器内部错误，请稍后再试"_s);
}

QString normalisedEmail(const QString &email) {
    return email.trimmed().toLower();
}

bool isEmail(const QString &text) {
    static const QRegularExpression pattern(
        u"^[A-Za-z0-9._%+-]{1,64}@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}$"_s);
    return text.size() <= kMaxSegmentLength && pattern.match(text).hasMatch();
}

// What a path value may hold, by the placeholder's name.
bool isValidParam(const QString &name, const QString &value) {
    // Nine digits at most keeps the value at 999999999 or below, which fits an int, so the
    // handlers' toInt() calls cannot overflow.
    static const QRegularExpression number(u"^[0-9]{1,9}$"_s);
    // Looser than isEmail(): it only limits the characters, and a handler that needs a real
    // address checks that itself, as registerEmail() does.
    static const QRegularExpression account(u"^[A-Za-z0-9._%+@-]{1,254}$"_s);
    static const QRegularExpression device(u"^[A-Za-z0-9._:{}-]{1,128}$"_s);
    static const QRegularExpression orderNo(u"^[0-9a-f]{32}$"_s);
    if (name == u"email"_s || name == u"account"_s)
        return account.match(value).hasMatch();
    if (name == u"deviceId"_s)
        return device.match(value).hasMatch();
    if (name == u"orderNo"_s)
        return orderNo.match(value).hasMatch();
    // Any name not listed above is taken as a number, which suits id, mode, period and goodsId. A
    // new placeholder that holds text needs its own case, or its values will be refused.
    return number.match(value).hasMatch();
}

// A missing key, null or a number all come back as an empty string, so one isEmpty() test in the
// handler covers them.
QString text(const QJsonObject &body, const QString &key) {
    const QJsonValue value = body.value(key);
    return value.isString() ? value.toString() : QString();
}

// A null or missing column converts to 0, the start of 1970, so an absent due date reads as long
// expired.
QDateTime fromMs(const QVariant &ms) {
    return QDateTime::fromMSecsSinceEpoch(ms.toLongLong());
}
} // namespace

DemoApi::DemoApi(DemoDatabase &db, const ServiceOptions &options, QObject *parent)
    : QObject(parent), m_db(db), m_options(options), m_baseUrl(u"http://127.0.0.1:%1"_s.arg(options.port)) {
    // Splitting the path here lets handle() compare segment by segment:
    // "ssr-line/v2rayConfig/{id}/{mode}" becomes four parts, the last two of them placeholders.
    const auto route = [this](const char *method, const QString &path, Access access, Handler handler) {
        m_routes.append(Route{QByteArray(method), path.split(u'/'), access, handler});
    };
    route("POST", u"ssr-user/login"_s, Access::Public, &DemoApi::login);
    route("GET", u"ssr-user/registerEmail/{email}"_s, Access::Public, &DemoApi::registerEmail);
    route("POST", u"ssr-user/register"_s, Access::Public, &DemoApi::registerUser);
    // Patterns match only paths of equal length, so the optional device id takes two routes to one
    // handler. On the shorter one the deviceId parameter is absent and reads as empty.
    route("GET", u"ssr-user/resetPassword/{email}/{deviceId}"_s, Access::Public, &DemoApi::resetPassword);
    route("GET", u"ssr-user/resetPassword/{email}"_s, Access::Public, &DemoApi::resetPassword);
    route("GET", u"ssr-user/findByEmail/{account}"_s, Access::Admin, &DemoApi::findByEmail);
    route("GET", u"ssr-user/topUp/{email}/{period}"_s, Access::Admin, &DemoApi::topUp);
    route("GET", u"ssr-user/dueDateTime"_s, Access::User, &DemoApi::dueDateTime);
    route("GET", u"ssr-user/getTraffic"_s, Access::User, &DemoApi::getTraffic);
    route("GET", u"ssr-pay-order/getResetLlAmount"_s, Access::User, &DemoApi::getResetLlAmount);
    route("GET", u"ssr-line/v2rayConfig/{id}/{mode}"_s, Access::User, &DemoApi::v2rayConfig);
    route("GET", u"app/version"_s, Access::Public, &DemoApi::appVersion);
    route("GET", u"ssr-line/lines"_s, Access::Public, &DemoApi::lines);
    route("GET", u"ssr-pay-order/goodList"_s, Access::Public, &DemoApi::goodList);
    route("GET", u"ssr-pay-order/recharge2/{goodsId}"_s, Access::User, &DemoApi::recharge);
    route("GET", u"ssr-coupon-user/myCouponList"_s, Access::User, &DemoApi::myCouponList);
    route("GET", u"ssr-invite/inviteInfo"_s, Access::Public, &DemoApi::inviteInfo);
    route("GET", u"ssr-invite/myUrl"_s, Access::User, &DemoApi::myUrl);
    route("GET", u"ssr-invite/myInvites"_s, Access::User, &DemoApi::myInvites);
}

// Affects links built from now on, namely the default download link and the payment links. Those
// already sent to a client keep the old base.
void DemoApi::setBaseUrl(const QString &baseUrl) {
    m_baseUrl = baseUrl;
}

QJsonObject DemoApi::handle(const ApiRequest &request) {
    for (const QString &segment : request.segments) {
        // The segments arrive already decoded, so an encoded slash or control character shows up
        // here as the real one. This runs before matching, so it also covers paths that no route
        // knows.
        const bool odd =
            segment.size() > kMaxSegmentLength || std::any_of(segment.begin(), segment.end(), [](QChar c) {
                return c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'/' || c == u'\\';
            });
        if (odd)
            return refuse(u"请求参数包含非法字符"_s);
    }

    const Route *matched = nullptr;
    Call call;
    // Tells a wrong method from an unknown path: GET on ssr-user/login is refused with 500, while
    // a path that no route has gets 404.
    bool pathKnown = false;
    for (const Route &route : std::as_const(m_routes)) {
        if (route.pattern.size() != request.segments.size())
            continue;
        QHash<QString, QString> params;
        bool same = true;
        for (qsizetype i = 0; i < route.pattern.size() && same; ++i) {
            const QString &part = route.pattern[i];
            // The braces are cut off to get the parameter's name: "{email}" has 7 characters, so
            // mid(1, 5) gives "email".
            if (part.startsWith(u'{'))
                params.insert(part.mid(1, part.size() - 2), request.segments[i]);
            else
                same = part == request.segments[i];
        }
        if (!same)
            continue;
        pathKnown = true;
        if (route.method == request.method) {
            matched = &route;
            call.params = params;
            break;
        }
    }
    if (matched == nullptr)
        return pathKnown ? refuse(u"请求方式错误"_s) : reply(404, u"接口不存在"_s);

    // Has to wait until a route is chosen, because the allowed characters depend on the
    // placeholder's name. It comes before the first query, so malformed values never reach the
    // database.
    for (auto it = call.params.cbegin(); it != call.params.cend(); ++it) {
        if (!isValidParam(it.key(), it.value()))
            return refuse(u"请求参数包含非法字符"_s);
    }

    call.now = m_options.clock();
    if (matched->access != Access::Public) {
        if (request.token.isEmpty())
            return reply(401, u"请先登录"_s);
        // The sessions table holds digests only, so the token sent by the client is digested
        // before the lookup.
        const QVariantMap session =
            m_db.selectOne(u"SELECT user_id, expires_ms FROM sessions WHERE token_digest = ?"_s,
                           {PasswordHasher::tokenDigest(request.token)});
        if (session.isEmpty())
            return reply(401, u"登录信息无效，请重新登录"_s);
        // A session ends at the very millisecond in expires_ms. The code 440 sets an expired login
        // apart from an unknown token, which gets 401.
        if (session.value(u"expires_ms"_s).toLongLong() <= call.now.toMSecsSinceEpoch())
            return reply(440, u"登录已过期，请重新登录"_s);
        // Read afresh on each call, so a changed due date or administrator flag counts from the
        // next request, and a session whose user is gone is rejected.
        call.user = m_db.selectOne(u"SELECT * FROM users WHERE id = ?"_s, {session.value(u"user_id"_s)});
        if (call.user.isEmpty())
            return reply(401, u"登录信息无效，请重新登录"_s);
        if (matched->access == Access::Admin && call.user.value(u"is_admin"_s).toInt() != 1)
            return reply(403, u"无权限：该操作仅限管理员"_s);
    }

    // A POST must carry a JSON object, whichever route it takes; an empty body or an array is
    // refused before the handler runs.
    if (request.method == "POST") {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            return refuse(u"请求数据格式错误"_s);
        call.body = document.object();
    }
    return (this->*(matched->handler))(call);
}

// Shared by login() and registerUser(). The plain token exists only in this reply, since the table
// gets its digest; if the insert fails, no token is handed out.
QJsonObject DemoApi::issueToken(qint64 userId) {
    const QByteArray token = PasswordHasher::newToken();
    const qint64 expires = m_options.clock().addSecs(m_options.tokenTtlSeconds).toMSecsSinceEpoch();
    if (!m_db.exec(u"INSERT INTO sessions(token_digest, user_id, expires_ms) VALUES(?, ?, ?)"_s,
                   {PasswordHasher::tokenDigest(token), userId, expires}))
        return internalError();
    return ok(QString::fromLatin1(token), u"登录成功"_s);
}

QJsonObject DemoApi::login(const Call &call) {
    const QString email = normalisedEmail(text(call.body, u"email"_s));
    const QString password = text(call.body, u"passWord"_s);
    if (email.isEmpty() || password.isEmpty())
        return refuse(u"请输入邮箱和密码"_s);
    const QVariantMap user = m_db.selectOne(u"SELECT id, password FROM users WHERE email = ?"_s, {email});
    // An unknown address and a wrong password get the same text. The empty test must come first,
    // so that verify() is not run on a missing hash.
    if (user.isEmpty() || !PasswordHasher::verify(password, user.value(u"password"_s).toString()))
        return refuse(u"邮箱或密码错误"_s);
    return issueToken(user.value(u"id"_s).toLongLong());
}

QJsonObject DemoApi::registerEmail(const Call &call) {
    const QString email = normalisedEmail(call.params.value(u"email"_s));
    if (!isEmail(email))
        return refuse(u"邮箱格式不正确"_s);
    if (!m_db.selectOne(u"SELECT id FROM users WHERE email = ?"_s, {email}).isEmpty())
        return refuse(u"该邮箱已注册，请直接登录"_s);
    const QString code = PasswordHasher::randomText(u"0123456789"_s, 6);
    // A repeated request puts a new code in place of the old one, with a fresh ten minutes and the
    // attempt count at 0. This relies on the email being the table's unique key.
    if (!m_db.exec(
            u"INSERT OR REPLACE INTO signup_codes(email, code, expires_ms, attempts) VALUES(?, ?, ?, 0)"_s,
            {email, code, call.now.toMSecsSinceEpoch() + kSignUpCodeLifetimeMs}))
        return internalError();
    // The code leaves the service through this signal alone; the reply does not contain it.
    emit consoleLine(u"sign-up code for %1: %2"_s.arg(email, code));
    return ok(QJsonValue::Null, u"验证码已发送，请查收邮件"_s);
}

QJsonObject DemoApi::registerUser(const Call &call) {
    const QString email = normalisedEmail(text(call.body, u"email"_s));
    const QString password = text(call.body, u"passWord"_s);
    const QString code = text(call.body, u"randomCode"_s);
    const QString deviceId = text(call.body, u"deviceId"_s);
    if (email.isEmpty() || password.isEmpty() || code.isEmpty())
        return refuse(u"请填写邮箱、密码和验证码"_s);
    if (!isEmail(email))
        return refuse(u"邮箱格式不正确"_s);
    if (password.size() < kMinPasswordLength)
        return refuse(u"密码至少需要6位"_s);

    const QVariantMap stored =
        m_db.selectOne(u"SELECT code, expires_ms, attempts FROM signup_codes WHERE email = ?"_s, {email});
    // The count is tested before the code is compared: attempts 0 to 4 let a try through, so after
    // five wrong codes even the right one is refused until a new code is requested.
    if (stored.isEmpty() || stored.value(u"expires_ms"_s).toLongLong() <= call.now.toMSecsSinceEpoch() ||
        stored.value(u"attempts"_s).toInt() >= kSignUpCodeAttempts)
        return refuse(u"验证码错误或已过期，请重新获取"_s);
    // Only a wrong code raises the count. The trim accepts a code pasted with spaces around it.
    if (stored.value(u"code"_s).toString() != code.trimmed()) {
        m_db.exec(u"UPDATE signup_codes SET attempts = attempts + 1 WHERE email = ?"_s, {email});
        return refuse(u"验证码错误或已过期，请重新获取"_s);
    }
    // registerEmail() made the same check, but the address may have been registered since the code
    // was issued.
    if (!m_db.selectOne(u"SELECT id FROM users WHERE email = ?"_s, {email}).isEmpty())
        return refuse(u"该邮箱已注册，请直接登录"_s);

    const qint64 id = m_db.createUser(email, PasswordHasher::hash(password), deviceId, false, call.now,
                                      call.now.addDays(kNewUserTrialDays));
    if (id < 0)
        return internalError();
    // The code is used up only once the account exists, so a failed createUser() leaves it valid
    // for another try.
    m_db.exec(u"DELETE FROM signup_codes WHERE email = ?"_s, {email});
    emit consoleLine(u"new account: "_s + email);
    // A new account is logged in at once: on success, data holds a token just as after login().
    QJsonObject result = issueToken(id);
    result.insert(u"statusText"_s, u"注册成功"_s);
    return result;
}

QJsonObject DemoApi::resetPassword(const Call &call) {
    const QString email = normalisedEmail(call.params.value(u"email"_s));
    const QVariantMap user =
        m_db.selectOne(u"SELECT id, is_admin, device_id FROM users WHERE email = ?"_s, {email});
    if (user.isEmpty())
        return refuse(u"未找到该账号"_s);
    // The new password is public (the client shows it), so it must not open an administrator account,
    // nor an account from a machine other than the one it was created on.
    if (user.value(u"is_admin"_s).toInt() == 1)
        return refuse(u"管理员账号不能通过此方式重置密码"_s);
    const QString device = user.value(u"device_id"_s).toString();
    // An account with no stored device id is not tied to a machine. For one that has an id, the
    // route without deviceId always ends here, because the empty value differs from it.
    if (!device.isEmpty() && device != call.params.value(u"deviceId"_s))
        return refuse(u"请在注册该账号的设备上重置密码"_s);
    const qint64 id = user.value(u"id"_s).toLongLong();
    // The password change and the removal of the user's sessions go together, so that tokens
    // issued under the old password stop working when it does.
    const bool done = m_db.transaction([&] {
        return m_db.exec(u"UPDATE users SET password = ? WHERE id = ?"_s,
                         {PasswordHasher::hash(QString::fromUtf8(BuildSettings::kRecoveryPassword)), id}) &&
               m_db.exec(u"DELETE FROM sessions WHERE user_id = ?"_s, {id});
    });
    return done ? ok(QJsonValue::Null, u"密码重置成功"_s) : internalError();
}

QJsonObject DemoApi::findByEmail(const Call &call) {
    const QVariantMap user = m_db.selectOne(u"SELECT email, created_ms, due_ms FROM users WHERE email = ?"_s,
                                            {normalisedEmail(call.params.value(u"account"_s))});
    // Not finding the account is a valid answer here, not a refusal: the code is 200 and data is
    // false in place of the object.
    if (user.isEmpty())
        return ok(false, u"未找到该用户"_s);
    return ok(QJsonObject{{u"email"_s, user.value(u"email"_s).toString()},
                          {u"createTime"_s, fromMs(user.value(u"created_ms"_s)).toString(kIsoFormat)},
                          {u"dueDate"_s, fromMs(user.value(u"due_ms"_s)).toString(kIsoFormat)}},
              u"查询成功"_s);
}

QJsonObject DemoApi::topUp(const Call &call) {
    // Maps period codes to months, so "2" means 3 months and not 2. An unknown code yields 0 from
    // value(), which the next check takes as invalid.
    static const QHash<QString, int> monthsByPeriod{{u"1"_s, 1}, {u"2"_s, 3}, {u"3"_s, 12}};
    const int months = monthsByPeriod.value(call.params.value(u"period"_s));
    if (months == 0)
        return refuse(u"充值类型无效"_s);
    const QVariantMap user = m_db.selectOne(u"SELECT id, due_ms FROM users WHERE email = ?"_s,
                                            {normalisedEmail(call.params.value(u"email"_s))});
    if (user.isEmpty())
        return refuse(u"未找到该账号"_s);
    // Extends from the later of now and the current due date, so remaining time is kept and a
    // lapsed account is not charged for the gap. On 1 March, 3 months turn a due date of 10 March
    // into 10 June, and one of 1 February into 1 June.
    const QDateTime due = std::max(call.now, fromMs(user.value(u"due_ms"_s))).addMonths(months);
    if (!m_db.exec(u"UPDATE users SET due_ms = ? WHERE id = ?"_s,
                   {due.toMSecsSinceEpoch(), user.value(u"id"_s)}))
        return internalError();
    return ok(QJsonValue::Null, u"充值成功，到期时间："_s + due.toString(kDisplayFormat));
}

QJsonObject DemoApi::dueDateTime(const Call &call) {
    const QDateTime due = fromMs(call.user.value(u"due_ms"_s));
    // The data is a string in both cases, either the date or the word for expired, so it cannot be
    // parsed as a date without a check.
    return ok(due <= call.now ? u"已过期"_s : due.toString(kDisplayFormat));
}

// Starts a new traffic period if the stored one has ended, and does nothing otherwise. It is
// driven by getTraffic() and not by a timer, so used_gb can be out of date until that is called.
void DemoApi::rollTrafficPeriod(const QVariantMap &user) {
    const qint64 now = m_options.clock().toMSecsSinceEpoch();
    qint64 reset = user.value(u"reset_ms"_s).toLongLong();
    if (reset > now)
        return;
    // Steps in whole periods to keep the account's own 30-day rhythm however long it was idle. A
    // reset 65 days ago moves to 35 and 5 days ago, then to 25 days ahead, where the loop stops.
    while (reset <= now)
        reset += kTrafficPeriodDays * kDayMs;
    m_db.exec(u"UPDATE users SET used_gb = 0, reset_ms = ? WHERE id = ?"_s, {reset, user.value(u"id"_s)});
}

QJsonObject DemoApi::getTraffic(const Call &call) {
    rollTrafficPeriod(call.user);
    // Read again because call.user was loaded before rollTrafficPeriod() and may hold the old
    // usage and reset time.
    const QVariantMap user = m_db.selectOne(u"SELECT used_gb, total_gb, reset_ms FROM users WHERE id = ?"_s,
                                            {call.user.value(u"id"_s)});
    if (user.isEmpty())
        return internalError();
    const qint64 left = user.value(u"reset_ms"_s).toLongLong() - call.now.toMSecsSinceEpoch();
    // Rounds up, so 36 hours left shows as 2 days and the last hour as 1. A reset time already
    // past is held at 0.
    const int resetDay = int(std::ceil(double(std::max<qint64>(left, 0)) / double(kDayMs)));
    return ok(QJsonObject{{u"used"_s, user.value(u"used_gb"_s).toDouble()},
                          {u"total"_s, user.value(u"total_gb"_s).toDouble()},
                          {u"resetDay"_s, resetDay}});
}

QJsonObject DemoApi::getResetLlAmount(const Call &) {
    const QVariantMap goods = m_db.selectOne(u"SELECT amount FROM goods WHERE id = ?"_s, {kResetGoodsId});
    return goods.isEmpty() ? internalError() : ok(goods.value(u"amount"_s).toDouble());
}

QJsonObject DemoApi::v2rayConfig(const Call &call) {
    const int mode = call.params.value(u"mode"_s).toInt();
    // The parameter check lets through any number of up to nine digits, so the value is limited to
    // the two modes before it is cast to the enum below.
    if (mode != int(CoreConfigBuilder::Mode::Smart) && mode != int(CoreConfigBuilder::Mode::Global))
        return refuse(u"代理模式无效"_s);
    const QVariantMap line = m_db.selectOne(u"SELECT address, port, uuid, status FROM lines WHERE id = ?"_s,
                                            {call.params.value(u"id"_s).toLongLong()});
    if (line.isEmpty())
        return refuse(u"线路不存在"_s);
    // Status -1 marks a line as out of service. activeLines() leaves out the same lines, so no
    // configuration is given for a line that it does not list.
    if (line.value(u"status"_s).toInt() == -1)
        return refuse(u"该线路暂时不可用，请选择其他线路"_s);
    if (fromMs(call.user.value(u"due_ms"_s)) <= call.now)
        return refuse(u"账号已过期，请充值后使用！"_s);
    const CoreConfigBuilder::LineEndpoint endpoint{line.value(u"address"_s).toString(),
                                                   quint16(line.value(u"port"_s).toUInt()),
                                                   line.value(u"uuid"_s).toString()};
    const QJsonObject config = CoreConfigBuilder::clientConfig(CoreConfigBuilder::Mode(mode), endpoint);
    // The configuration travels as JSON text inside a string, so the client has to parse data a
    // second time to see its fields.
    return ok(QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Indented)));
}

QJsonObject DemoApi::appVersion(const Call &) {
    // An empty option means the default: the version of the build settings here, and the service's
    // own download page below.
    const QString version = m_options.announceVersion.isEmpty()
                                ? QString::fromUtf8(BuildSettings::kClientVersion)
                                : m_options.announceVersion;
    const QString filePath =
        m_options.downloadUrl.isEmpty() ? m_baseUrl + u"/download"_s : m_options.downloadUrl;
    return ok(QJsonObject{{u"version"_s, version}, {u"filePath"_s, filePath}});
}

QJsonObject DemoApi::lines(const Call &) {
    QJsonArray list;
    // Lists lines with status -1 too, with their status, so the client can show them;
    // v2rayConfig() refuses them if chosen.
    const QList<QVariantMap> rows = m_db.select(u"SELECT * FROM lines ORDER BY id"_s);
    for (const QVariantMap &row : rows) {
        list.append(QJsonObject{{u"id"_s, row.value(u"id"_s).toLongLong()},
                                {u"lineName"_s, row.value(u"name"_s).toString()},
                                {u"lineRegion"_s, row.value(u"region"_s).toString()},
                                {u"ssrAddress"_s, row.value(u"address"_s).toString()},
                                {u"tags"_s, row.value(u"tags"_s).toString()},
                                {u"userCount"_s, row.value(u"user_count"_s).toLongLong()},
                                {u"status"_s, row.value(u"status"_s).toInt()}});
    }
    return ok(list);
}

QJsonObject DemoApi::goodList(const Call &) {
    QJsonArray list;
    const QList<QVariantMap> rows = m_db.select(u"SELECT * FROM goods ORDER BY id"_s);
    for (const QVariantMap &row : rows) {
        list.append(QJsonObject{{u"id"_s, row.value(u"id"_s).toLongLong()},
                                {u"name"_s, row.value(u"name"_s).toString()},
                                {u"amount"_s, row.value(u"amount"_s).toDouble()},
                                {u"desc"_s, row.value(u"description"_s).toString()}});
    }
    return ok(list);
}

QJsonObject DemoApi::recharge(const Call &call) {
    const qint64 goodsId = call.params.value(u"goodsId"_s).toLongLong();
    const QVariantMap goods = m_db.selectOne(u"SELECT id, amount FROM goods WHERE id = ?"_s, {goodsId});
    if (goods.isEmpty())
        return refuse(u"商品不存在"_s);
    const qint64 userId = call.user.value(u"id"_s).toLongLong();
    const qint64 now = call.now.toMSecsSinceEpoch();
    QString orderNo;
    bool pending = false;
    const bool done = m_db.transaction([&] {
        // An order 14 minutes old still blocks a new one. At exactly 15 minutes it no longer does,
        // and from that same moment payOrder() refuses it, so an order never blocks and lapses at
        // once.
        pending =
            !m_db.selectOne(
                     u"SELECT order_no FROM orders WHERE user_id = ? AND status = ? AND created_ms > ?"_s,
                     {userId, kOrderUnpaid, now - kOrderPendingMs})
                 .isEmpty();
        if (pending)
            return false;
        // The alphabet and the length must match the orderNo pattern in isValidParam(), otherwise
        // order() would not find what is created here.
        orderNo = PasswordHasher::randomText(u"0123456789abcdef"_s, 32);
        // The price is copied into the order, so a later change to the goods row does not alter
        // what an open order costs.
        return m_db.exec(u"INSERT INTO orders(order_no, user_id, goods_id, amount, status, created_ms) "
                         "VALUES(?, ?, ?, ?, ?, ?)"_s,
                         {orderNo, userId, goodsId, goods.value(u"amount"_s), kOrderUnpaid, now});
    });
    // The client recognises this exact text and asks the user to finish or cancel the open order.
    if (pending)
        return refuse(u"haveNoPayOrder"_s);
    // The transaction also returns false for a pending order, so that case has to be answered
    // first; what is left here is a failed write.
    if (!done)
        return internalError();
    emit consoleLine(u"order %1 created for goods %2"_s.arg(orderNo).arg(goodsId));
    return ok(m_baseUrl + u"/pay/"_s + orderNo, u"订单已创建"_s);
}

QJsonObject DemoApi::myCouponList(const Call &call) {
    QJsonArray list;
    const QList<QVariantMap> rows =
        m_db.select(u"SELECT * FROM coupons WHERE user_id = ? ORDER BY id"_s, {call.user.value(u"id"_s)});
    for (const QVariantMap &row : rows) {
        list.append(QJsonObject{{u"id"_s, row.value(u"id"_s).toLongLong()},
                                {u"discountsName"_s, row.value(u"name"_s).toString()},
                                {u"discountsContent"_s, row.value(u"content"_s).toString()},
                                {u"loseTime"_s, row.value(u"lose_time"_s).toString()},
                                {u"goodsId"_s, row.value(u"goods_id"_s).toInt()}});
    }
    return ok(list);
}

QJsonObject DemoApi::inviteInfo(const Call &) {
    return ok(u"1. 将推广链接或二维码分享给好友，好友使用您的邀请码注册。\n"
              "2. 好友每次充值后，您将获得其购买时长10%的返利时长，自动发放到您的账户。\n"
              "3. 邀请人数不设上限，返利记录可在“我的记录”中查看。"_s);
}

QJsonObject DemoApi::myUrl(const Call &call) {
    // The data is the invite code alone; no link is built here.
    return ok(call.user.value(u"invite_code"_s).toString());
}

QJsonObject DemoApi::myInvites(const Call &call) {
    QJsonArray list;
    const QList<QVariantMap> rows =
        m_db.select(u"SELECT * FROM invites WHERE inviter_id = ? ORDER BY id"_s, {call.user.value(u"id"_s)});
    for (const QVariantMap &row : rows) {
        list.append(QJsonObject{{u"email"_s, row.value(u"email"_s).toString()},
                                {u"content"_s, row.value(u"content"_s).toString()},
                                {u"createTime"_s, row.value(u"create_time"_s).toString()}});
    }
    return ok(list);
}

// Looks up an order with its goods and its buyer's email. The number is checked here because
// callers do not come through handle(). An empty map stands for a malformed number, an unknown
// order, or one whose goods or user row is gone, since the joins drop it.
QVariantMap DemoApi::order(const QString &orderNo) {
    if (!isValidParam(u"orderNo"_s, orderNo))
        return {};
    return m_db.selectOne(u"SELECT o.order_no, o.amount, o.status, o.created_ms, g.name AS goods_name, "
                          "g.months, u.email FROM orders o JOIN goods g ON g.id = o.goods_id "
                          "JOIN users u ON u.id = o.user_id WHERE o.order_no = ?"_s,
                          {orderNo});
}

DemoApi::PaymentOutcome DemoApi::payOrder(const QString &orderNo) {
    const QVariantMap found = order(orderNo);
    if (found.isEmpty())
        return {false, u"订单不存在"_s};
    const QDateTime now = m_options.clock();
    PaymentOutcome outcome;
    const bool done = m_db.transaction([&] {
        // Read again inside the transaction so that two quick presses pay once.
        const QVariantMap row = m_db.selectOne(
            u"SELECT o.user_id, o.status, o.created_ms, g.months, u.due_ms FROM orders o "
            "JOIN goods g ON g.id = o.goods_id JOIN users u ON u.id = o.user_id WHERE o.order_no = ?"_s,
            {orderNo});
        // If the row has vanished since the first look, its values read as 0: the status passes as
        // unpaid, but the creation time of 0 then ends in the timeout branch.
        const int status = row.value(u"status"_s).toInt();
        if (status == kOrderPaid) {
            outcome = {false, u"该订单已支付，无需重复支付"_s};
            return false;
        }
        if (status == kOrderCancelled) {
            outcome = {false, u"该订单已取消，请在客户端重新下单"_s};
            return false;
        }
        if (row.value(u"created_ms"_s).toLongLong() <= now.toMSecsSinceEpoch() - kOrderPendingMs) {
            outcome = {false, u"该订单已超时，请在客户端重新下单"_s};
            return false;
        }
        const qint64 userId = row.value(u"user_id"_s).toLongLong();
        const int months = row.value(u"months"_s).toInt();
        bool applied = false;
        // Goods with months extend the membership, counted as in topUp(). Goods with none reset
        // the used traffic and leave the reset date alone, so the current period still ends when
        // it would have.
        if (months > 0) {
            const QDateTime due = std::max(now, fromMs(row.value(u"due_ms"_s))).addMonths(months);
            applied =
                m_db.exec(u"UPDATE users SET due_ms = ? WHERE id = ?"_s, {due.toMSecsSinceEpoch(), userId});
            outcome = {true, u"支付成功，会员到期时间："_s + due.toString(kDisplayFormat)};
        } else {
            applied = m_db.exec(u"UPDATE users SET used_gb = 0 WHERE id = ?"_s, {userId});
            outcome = {true, u"支付成功，本月流量已重置"_s};
        }
        // The order is marked paid only if the benefit was written, in the same transaction, so
        // neither is meant to stand without the other.
        return applied && m_db.exec(u"UPDATE orders SET status = ?, paid_ms = ? WHERE order_no = ?"_s,
                                    {kOrderPaid, now.toMSecsSinceEpoch(), orderNo});
    });
    // The success text is set before the writes are known to have worked, so it is replaced here
    // if they failed. Refusals have ok false and keep their own reason.
    if (!done && outcome.ok)
        outcome = {false, u"支付失败，请稍后再试"_s};
    if (done)
        emit consoleLine(u"order %1 paid"_s.arg(orderNo));
    return outcome;
}

DemoApi::PaymentOutcome DemoApi::cancelOrder(const QString &orderNo) {
    const QVariantMap found = order(orderNo);
    if (found.isEmpty())
        return {false, u"订单不存在"_s};
    if (found.value(u"status"_s).toInt() != kOrderUnpaid)
        return {false, u"该订单已处理，无法取消"_s};
    // The status is tested again in the statement itself, so a payment that lands after the check
    // above is not overwritten with cancelled.
    if (!m_db.exec(u"UPDATE orders SET status = ? WHERE order_no = ? AND status = ?"_s,
                   {kOrderCancelled, orderNo, kOrderUnpaid}))
        return {false, u"取消失败，请稍后再试"_s};
    return {true, u"订单已取消"_s};
}

// The order by id is part of the contract: setActiveLinePorts() matches its list to these lines by
// position.
QList<CoreConfigBuilder::LineEndpoint> DemoApi::activeLines() {
    QList<CoreConfigBuilder::LineEndpoint> endpoints;
    const QList<QVariantMap> rows =
        m_db.select(u"SELECT address, port, uuid FROM lines WHERE status <> -1 ORDER BY id"_s);
    for (const QVariantMap &row : rows)
        endpoints.append({row.value(u"address"_s).toString(), quint16(row.value(u"port"_s).toUInt()),
                          row.value(u"uuid"_s).toString()});
    return endpoints;
}

bool DemoApi::setActiveLinePorts(const QList<quint16> &ports) {
    const QList<QVariantMap> rows = m_db.select(u"SELECT id FROM lines WHERE status <> -1 ORDER BY id"_s);
    if (rows.size() != ports.size())
        return false;
    // One transaction for all the ports, since a mix of old and new ones would send clients to the
    // wrong line.
    return m_db.transaction([&] {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!m_db.exec(u"UPDATE lines SET port = ? WHERE id = ?"_s, {ports[i], rows[i].value(u"id"_s)}))
                return false;
        }
        return true;
    });
}
