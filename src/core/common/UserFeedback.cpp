#include "UserFeedback.h"

namespace {
UserFeedback *g_feedback = nullptr;
}

UserFeedback *UserFeedback::current() { return g_feedback; }

void UserFeedback::install(UserFeedback *feedback) { g_feedback = feedback; }
