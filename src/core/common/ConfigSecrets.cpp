#include "core/common/ConfigSecrets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
void collect(const QJsonValue &value, const QString &key, QStringList &secrets) {
    static const QStringList kSecretKeys{QStringLiteral("id"),        QStringLiteral("password"),
                                         QStringLiteral("pass"),      QStringLiteral("user"),
                                         QStringLiteral("email"),     QStringLiteral("privateKey"),
                                         QStringLiteral("publicKey"), QStringLiteral("shortId"),
                                         QStringLiteral("seed"),      QStringLiteral("key")};
    constexpr qsizetype kLongValue = 16;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collect(it.value(), it.key(), secrets);
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collect(item, key, secrets);
    } else if (value.isString()) {
        const QString text = value.toString();
        // The core reads keys in any case.
        if (!text.isEmpty() && (kSecretKeys.contains(key, Qt::CaseInsensitive) || text.size() >= kLongValue))
            secrets << text;
    }
}
} // namespace

ConfigSecrets ConfigSecrets::of(const QByteArray &configuration) {
    ConfigSecrets secrets;
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(withoutComments(configuration), &parsed);
    // Anything read here only in part may hide a secret: then nothing of the core is shown.
    secrets.m_known = parsed.error == QJsonParseError::NoError && document.isObject();
    if (!secrets.m_known)
        return secrets;
    collect(document.object(), QString(), secrets.m_secrets);
    // The longest first, so that a secret inside another is not left half shown.
    std::sort(secrets.m_secrets.begin(), secrets.m_secrets.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return secrets;
}

QString ConfigSecrets::redact(QString text) const {
    if (!m_known)
        return {};
    for (const QString &secret : m_secrets)
        text.replace(secret, QStringLiteral("***"));
    return text;
}

// Step for step the comment filter the core puts in front of its JSON reader, its odd corners included (a
// lone "/" outside a string, a line break right after a "*" in a block comment): a configuration both read
// differently could show a secret the core quotes. Written here because no JSON library reads exactly
// these comments.
QByteArray ConfigSecrets::withoutComments(const QByteArray &configuration) {
    enum class State {
        Content,
        Escape,
        DoubleQuote,
        DoubleQuoteEscape,
        SingleQuote,
        SingleQuoteEscape,
        Comment,
        Slash,
        BlockComment,
        BlockCommentStar,
    };
    State state = State::Content;
    QByteArray out;
    out.reserve(configuration.size());
    for (const char c : configuration) {
        switch (state) {
        case State::Content:
            if (c == '\\')
                state = State::Escape;
            else if (c == '#')
                state = State::Comment;
            else if (c == '/')
                state = State::Slash;
            else {
                if (c == '"')
                    state = State::DoubleQuote;
                else if (c == '\'')
                    state = State::SingleQuote;
                out.append(c);
            }
            break;
        case State::Escape:
            out.append('\\').append(c);
            state = State::Content;
            break;
        case State::DoubleQuote:
        case State::SingleQuote: {
            const char quote = state == State::DoubleQuote ? '"' : '\'';
            if (c == '\\') {
                state = state == State::DoubleQuote ? State::DoubleQuoteEscape : State::SingleQuoteEscape;
                break;
            }
            if (c == quote)
                state = State::Content;
            out.append(c);
            break;
        }
        case State::DoubleQuoteEscape:
        case State::SingleQuoteEscape:
            out.append('\\').append(c);
            state = state == State::DoubleQuoteEscape ? State::DoubleQuote : State::SingleQuote;
            break;
        case State::Comment:
            if (c == '\n') {
                out.append('\n');
                state = State::Content;
            }
            break;
        case State::Slash:
            if (c == '/')
                state = State::Comment;
            else if (c == '*')
                state = State::BlockComment;
            else
                out.append('/').append(c); // and stays, as the core's filter does
            break;
        case State::BlockComment:
            if (c == '*')
                state = State::BlockCommentStar;
            else if (c == '\n')
                out.append('\n');
            break;
        case State::BlockCommentStar:
            if (c == '/')
                state = State::Content;
            else if (c == '\n')
                out.append('\n'); // and stays, as the core's filter does
            else if (c != '*')
                state = State::BlockComment;
            break;
        }
    }
    return out;
}
