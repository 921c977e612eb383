#include "core/api/AuthInterceptor.h"

#include "core/common/BuildSettings.h"

#include <algorithm>

namespace {
// A line break in a stored token would let the reply of one request add headers to every later one.
bool isSafeHeaderValue(const QString &value) {
    return std::none_of(value.cbegin(), value.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}
} // namespace

void AuthInterceptor::onRequest(QNetworkRequest &request, const std::optional<QString> &token) {
    static const QByteArray platform = QByteArrayLiteral("windows");
    request.setRawHeader(QByteArrayLiteral("version"), QByteArray(BuildSettings::kClientVersion));
    request.setRawHeader(QByteArrayLiteral("client"), platform);
    request.setRawHeader(QByteArrayLiteral("os"), platform);
    if (token && isSafeHeaderValue(*token))
        request.setRawHeader(QByteArrayLiteral("token"), token->toUtf8());
    request.setRawHeader(QByteArrayLiteral("fromClient"), platform);
}
