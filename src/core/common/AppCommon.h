#pragma once

#include "core/api/BaseResponse.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

// Helpers every screen shares: the local store, the confirm dialog and the result handler.
class AppCommon {
public:
    AppCommon() = delete;

    // Completes on a later turn with the stored text, or nullopt when the key is absent; never once
    // `context` is destroyed.
    static void getStorage(const QString &key, QObject *context,
                           std::function<void(std::optional<QString>)> cb);
    // Started, not awaited; a read issued afterwards sees the value.
    static void setStorage(const QString &key, const QString &value);
    // Deletes the session token only; the login name and the line selection stay.
    static void removeStorage();
    // The shared confirm dialog over `screen`; `onConfirm` runs only after "确定".
    static void confirm(QObject *screen, const QString &message, std::function<void()> onConfirm);
    // 401/440 end the session (toast, token deleted, one login screen); 500 shows the service's text as
    // info, 200 runs `onSuccess`, anything else shows the text as an error.
    static void dealRes(const BaseResponse &response, std::function<void()> onSuccess);

    // 401 and 440: the service no longer knows the session.
    static bool sessionExpired(const BaseResponse &response);
    // The one way to the login screen: the connection ends first, then `atEnd` runs and one login screen
    // replaces every screen. A login screen put there before stays; the user may be typing in it.
    static void endSession(std::function<void()> atEnd = {});
    // For a reply that is not 200: an expired session ends as dealRes ends it; anything else shows the
    // service's text, or `fallback` when it gave none, as an error.
    static void showFailure(const BaseResponse &response,
                            const QString &fallback = QStringLiteral("未知错误"));
};
