#include "VersionCheck.h"

void VersionCheck::checkVersion(QWidget *, PlatformServices &) {}
