/*
 * Reports success without holding anything, so callers need no platform check.
 */
#include "platform/session/SetupMarker.h"

PlatformResult SetupMarker::hold() {
    return PlatformResult::success();
}
