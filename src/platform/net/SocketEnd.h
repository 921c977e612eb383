#pragma once

#include <QtGlobal>

// Ends the sending side of a connected socket (TCP half-close) and keeps reading: the peer sees the end of
// the stream at once. `descriptor` is QAbstractSocket::socketDescriptor(). False when it cannot be done.
bool endSending(qintptr descriptor);
