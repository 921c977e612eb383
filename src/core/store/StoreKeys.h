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

// Every key above: what removing the user's data removes. A key added above belongs here too.
inline const QStringList kAll = {kUserToken, kLoginName, kUsername, kPassword,
                                 kDefLine,   kDefLineId, kDefRegion};
} // namespace StoreKeys
