#pragma once

#include <QString>
#include <QStringList>

// Every key the client keeps in the local store.
namespace StoreKeys {
inline const QString kUserToken = QStringLiteral("userToken");
inline const QString kLoginName = QStringLiteral("loginName");
inline const QString kUsername = QStringLiteral("username");
inline const QString kPassword = QStringLiteral("password");
inline const QString kDefLine = QStringLiteral("defLine");
inline const QString kDefLineId = QStringLiteral("defLineId");
inline const QString kDefRegion = QStringLiteral("defRegion");
// The proxy mode last chosen, "1" or "2": every home screen starts in it, and the start at logon connects in
// it.
inline const QString kV2rayType = QStringLiteral("v2rayType");
// The two switches of the settings screen, kTrue or kFalse; absent is off. The logon entry itself is the
// truth for the first, and this copy follows it.
inline const QString kAutoStart = QStringLiteral("autoStart");
inline const QString kAutoConnect = QStringLiteral("autoConnect");
inline const QString kTrue = QStringLiteral("true");
inline const QString kFalse = QStringLiteral("false");

// Every key above: what removing the user's data removes. A key added above belongs here too.
inline const QStringList kAll = {kUserToken, kLoginName, kUsername,  kPassword,  kDefLine,
                                 kDefLineId, kDefRegion, kV2rayType, kAutoStart, kAutoConnect};
} // namespace StoreKeys
