#pragma once

#include "ui/kit/Style.h"

#include <QString>

// The home screen's own sizes and colours, beside the shared ones of the kit.
namespace HomeStyle {

// Colours
inline constexpr QRgb kMapTintConnected = 0x15000000; // black at 21/255
inline constexpr QRgb kLineRowColor = 0xFFFDD835;
inline constexpr QRgb kLineRowGlowColor = 0xC8FBD033;   // kYellowColor at alpha 200
inline constexpr QRgb kPowerRingConnected = 0x20000000; // black at 32/255
inline constexpr QRgb kPowerRingDisconnected = 0xFF606060;
inline constexpr QRgb kMenuButtonConnected = 0x66000000; // black at 40%
inline constexpr QRgb kMenuFooterColor = 0xB3FFFFFF;

// The column
inline constexpr int kSideMargin = 30;
inline constexpr int kPanelGap = 15;
inline constexpr int kBottomMargin = 24;

// Top bar
inline constexpr int kLogoFontSize = 25;
inline constexpr int kTopBarHeight = 64;
inline constexpr int kMenuButtonHeight = 34;
inline constexpr int kMenuButtonRadius = 8;
inline constexpr int kMenuIconSize = 20;

// Map area: the picture is drawn at a third of its pixel size
inline constexpr int kMapScaleDivisor = 3;
inline constexpr int kMapControlsOverhang = 30; // how far the controls reach below the picture

// Mode button
inline constexpr int kModeIconSize = 20;
inline constexpr int kModeGap = 5;
inline constexpr int kModeFontSize = 15;
inline constexpr int kModeChevronSize = 25;
inline constexpr int kModeButtonHeight = 40;
inline constexpr int kModeToPowerGap = 20;

// Power button
inline constexpr int kPowerIconSize = 40;
inline constexpr int kPowerIconPadding = 25;
inline constexpr int kPowerRingWidth = 10;
inline constexpr qreal kPowerFaceRadius = 35;
inline constexpr qreal kPowerRingRadius = 45;
inline constexpr int kPowerRippleMs = 400;

// Connection rows
inline constexpr int kRowHeight = 56;
inline constexpr qreal kRowRadius = 12;
inline constexpr int kRowPadding = 16;
inline constexpr int kRowIconSize = 24;
inline constexpr int kRowGap = 5;
inline constexpr int kRowFontSize = 15;
// "已改用端口 %1" beside the connection row's text.
inline constexpr int kRowNoteFontSize = 12;
inline constexpr int kGlowOffsetY = 3;
inline constexpr int kGlowBlur = 20;
inline constexpr int kGlowSpread = -6;

// Side menu
inline constexpr int kAvatarSize = 80;
inline constexpr int kAvatarBorder = 2;
inline constexpr int kMenuNameFontSize = 18;
inline constexpr int kMenuItemFontSize = 16;
inline constexpr int kMenuItemIconSize = 22;
inline constexpr int kMenuItemHeight = 48;
inline constexpr int kMenuFooterFontSize = 12;
inline constexpr int kMenuTopMargin = 70;
inline constexpr int kMenuSideMargin = 24;

// A colour as a style sheet value, alpha included.
inline QString css(QRgb rgba) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(rgba))
        .arg(qGreen(rgba))
        .arg(qBlue(rgba))
        .arg(qAlpha(rgba));
}

} // namespace HomeStyle
