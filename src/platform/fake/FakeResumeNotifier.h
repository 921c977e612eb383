#pragma once

#include "platform/session/ResumeNotifier.h"

// Wakes when the test says so.
class FakeResumeNotifier : public ResumeNotifier {
    Q_OBJECT
public:
    void wake() { emit resumed(); }
};
