#pragma once

#include <QString>

// One candidate API host.
struct ApiModal {
    QString host;
    int port = 0;
};
