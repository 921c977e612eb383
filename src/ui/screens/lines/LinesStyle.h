#pragma once

#include <QtGlobal>

// The sizes of the line list page and the recommended lines panel. Colours come from the kit's Style.h.
namespace LinesStyle {

// Line list page
inline constexpr int kPageMargin = 15;
inline constexpr int kRowGap = 10;
inline constexpr int kRowHeight = 52;
inline constexpr int kRowPadding = 12;
inline constexpr int kRowDotSize = 8;
inline constexpr int kRowItemGap = 6;
inline constexpr qreal kRowFlagWidth = 20;
inline constexpr qreal kRowFlagHeight = 12.86;
inline constexpr int kRowFontSize = 14;
inline constexpr int kSelectButtonWidth = 64;
inline constexpr int kRefreshButtonSize = 56;
inline constexpr int kRefreshIconSize = 26;
inline constexpr int kRefreshButtonMargin = 20;

// Recommended lines panel
inline constexpr int kPanelIndent = 30;
inline constexpr int kPanelHeadingGap = 15;
inline constexpr int kPanelHeadingFontSize = 16;
inline constexpr int kPanelHintFontSize = 12;
inline constexpr int kPanelRefreshIconSize = 18;
inline constexpr int kCardGap = 15;
inline constexpr int kCardWidth = 170;
inline constexpr int kCardHeight = 108;
inline constexpr qreal kCardRadius = 15;
inline constexpr int kCardPaddingX = 20;
inline constexpr int kCardPaddingY = 10;
inline constexpr qreal kCardFlagWidth = 50;
inline constexpr qreal kCardFlagHeight = 33.57;
inline constexpr int kCardFlagGap = 40;
inline constexpr int kCardNameFontSize = 14;
inline constexpr int kCardCountFontSize = 11;
inline constexpr int kCardCheckIconSize = 15;
inline constexpr int kCardElevation = 3;
inline constexpr int kCardFlatAlpha = 21; // black at 21/255 for the other cards while connected
inline constexpr int kFocusRingWidth = 2;
inline constexpr qreal kFlagPlaceholderRadius = 2;

// Rows and cards beyond the visible ones that exist already, so that Tab always has a next one.
inline constexpr int kOverscanItems = 4;
// A name longer than this is cut for display; the store and the service still get it whole.
inline constexpr int kMaxShownChars = 80;

} // namespace LinesStyle
