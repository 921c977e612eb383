#pragma once

#include <QString>

// A request path below the base address. Parameters from outside (e-mail addresses, ids) only ever enter
// through arg(), which encodes each as exactly one path segment, so no value can reach another endpoint.
class ApiPath {
public:
    ApiPath(const QString &fixedPath); // NOLINT(google-explicit-constructor): paths are written as literals

    // Appends "/" + `param` percent-encoded. An empty, "." or ".." value makes the path invalid: a call with
    // it sends nothing and completes as a transport failure.
    ApiPath &arg(const QString &param);

    bool isValid() const { return m_valid; }
    // The path with its parameters already percent-encoded.
    QString encoded() const { return m_encoded; }

private:
    QString m_encoded;
    bool m_valid = true;
};
