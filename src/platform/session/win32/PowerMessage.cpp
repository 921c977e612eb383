/*
 * Recognises one power broadcast in a native MSG that arrives as an untyped pointer; a null
 * pointer answers false.
 */
#include <windows.h>

#include "platform/session/win32/PowerMessage.h"

namespace PowerMessage {

bool isResume(const void *msg) {
    const auto *message = static_cast<const MSG *>(msg);
    return message && message->message == WM_POWERBROADCAST && message->wParam == PBT_APMRESUMEAUTOMATIC;
}

} // namespace PowerMessage
