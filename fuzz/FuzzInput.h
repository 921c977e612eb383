#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as a QByteArray. A copy, not fromRawData: the readers see exactly the buffer the
// fuzzer owns plus the terminating zero every QByteArray has, as for a reply read from the network.
inline QByteArray fuzzInput(const std::uint8_t *data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}
