#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The values of a core configuration that nobody may read in a toast or the log: the line's credentials and
// any long value (keys, tokens). The core quotes them when it refuses them, so every text that comes from
// the core goes through redact() before it is shown or written.
class ConfigSecrets {
public:
    // Knows no secrets: nothing of the core is shown.
    ConfigSecrets() = default;
    static ConfigSecrets of(const QByteArray &configuration);

    // False when the configuration could not be read whole: a secret may have been missed.
    bool known() const { return m_known; }
    // `text` with every secret replaced by "***"; the empty text when the secrets are not known.
    QString redact(QString text) const;

    // The configuration as the core reads it: "//", "/* */" and "#" comments outside strings removed, the
    // line breaks inside them kept.
    static QByteArray withoutComments(const QByteArray &configuration);

private:
    QStringList m_secrets; // longest first
    bool m_known = false;
};
