#pragma once

#include <QString>

class PlatformServices;
class QWidget;

// Asks the service for the newest client version and offers the download when it differs.
class VersionCheck {
public:
    static inline const QString kCheckingOverlay = QStringLiteral("正在检查版本信息...");
    static inline const QString kDialogTitle = QStringLiteral("新版本更新");
    static inline const QString kDialogMessage = QStringLiteral("有新的版本，是否需要更新？");

    // Started without waiting when a home screen is first shown; `screen` is the context of every step.
    static void checkVersion(QWidget *screen, PlatformServices &platform);
};
