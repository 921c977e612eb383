#pragma once

#include "platform/net/LocalPortCheck.h"

#include <QList>

// Answers every check with `result` from the event loop and records the ports asked for.
class FakeLocalPortCheck : public LocalPortCheck {
public:
    void check(quint16 port, QObject *context, Done done) override;

    Result result;
    QList<quint16> checked;
};
