/*
 * Notes each address it is given and reports success without opening anything.
 */
#include "platform/fake/FakeUrlOpener.h"

bool FakeUrlOpener::openAllowed(const QUrl &url) {
    opened << url;
    return true;
}
