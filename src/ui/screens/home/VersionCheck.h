#pragma once

class PlatformServices;
class QWidget;

// Asks the service for the newest client version and offers the download when it differs.
class VersionCheck {
public:
    // Started without waiting when a home screen is first shown; `screen` is the context of every step.
    static void checkVersion(QWidget *screen, PlatformServices &platform);
};
