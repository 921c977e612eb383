#pragma once

// Windows' power messages. Standard library only in this header.

namespace PowerMessage {

// Whether `msg` (a MSG*) is WM_POWERBROADCAST with PBT_APMRESUMEAUTOMATIC, which follows every wake from
// sleep or hibernation whether or not a user is present.
bool isResume(const void *msg);

} // namespace PowerMessage
