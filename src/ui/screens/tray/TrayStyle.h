#pragma once

#include <QRgb>

// The tray icon's two looks: the logo in colour with a green dot while connected, the logo in grey while
// disconnected, so the two differ also to a user who cannot tell the colours apart.
namespace TrayStyle {
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};
inline constexpr qreal kDotShare = 0.42;     // of the icon's side
inline constexpr qreal kDotRingShare = 0.07; // white ring around the dot
inline constexpr qreal kDisconnectedOpacity = 0.75;
inline constexpr QRgb kConnectedDotColor = 0xFF43A047;
inline constexpr QRgb kDotRingColor = 0xFFFFFFFF;
inline constexpr int kMessageMs = 8000;
} // namespace TrayStyle
