#pragma once

#include <QByteArray>
#include <QStringList>

// One call of the service API as the HTTP layer hands it over: the path below "/ssr" split into decoded
// segments, the "token" header and the body.
struct ApiRequest {
    QByteArray method;
    QStringList segments;
    QByteArray token;
    QByteArray body;
};
