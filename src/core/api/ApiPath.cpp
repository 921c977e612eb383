#include "core/api/ApiPath.h"

#include <QUrl>

ApiPath::ApiPath(const QString &fixedPath) : m_encoded(fixedPath) {}

ApiPath &ApiPath::arg(const QString &param) {
    if (param.isEmpty() || param == u"." || param == u"..")
        m_valid = false;
    // Everything but the unreserved characters is encoded, so "/", "?", "#" and "%" stay inside the segment
    // and the service decodes the value back unchanged.
    m_encoded += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(param));
    return *this;
}
