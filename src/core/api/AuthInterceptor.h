#pragma once

#include <QNetworkRequest>
#include <QString>

#include <optional>

// The client's headers on every request, in the order the service expects them.
class AuthInterceptor {
public:
    // `token` is what the store holds under "userToken" right now; without one the header is left out.
    static void onRequest(QNetworkRequest &request, const std::optional<QString> &token);
};
