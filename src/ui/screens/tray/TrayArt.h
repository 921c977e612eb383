#pragma once

#include "ui/screens/tray/TrayIcon.h"

#include <QIcon>
#include <QImage>

// The tray icon's pictures, drawn from the product's logo.
namespace TrayArt {
QIcon icon(TrayIcon::Look look);
QImage image(TrayIcon::Look look, int side);
} // namespace TrayArt
