#pragma once

#include <QString>

// Whether the start at logon connects by itself, from what it knows by then, and what the user is told
// when it does not.
class AutoConnectDecision {
public:
    // %1: why.
    static inline const QString kFailedText = QStringLiteral("自动连接失败：%1");
    static inline const QString kNotLoggedIn = QStringLiteral("请先登录");
    static inline const QString kProbeFailed = QStringLiteral("无法连接服务器，请检查网络");
    static inline const QString kLoginExpired = QStringLiteral("登录信息已过期，请重新登录");
    static inline const QString kAccountExpired = QStringLiteral("账号已过期，请充值后使用！");
    static inline const QString kAccountUnknown = QStringLiteral("无法获取账号信息");

    struct Facts {
        enum class Account { Valid, Expired, LoginExpired, Unknown };
        bool loggedIn = false;
        bool lineStored = false;
        // The start-up probe chose a host.
        bool probeChose = false;
        Account account = Account::Unknown;
        // The service's words when the account could not be asked.
        QString accountError;
    };

    bool connect = false;
    // For the user when it does not connect.
    QString message;

    // What the user can mend in the client comes first, then what the service said.
    static AutoConnectDecision decide(const Facts &facts);
};
