#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QStringList>

// The client's design in one place: colours, radii, sizes and durations. Screens use these names and
// never write a literal colour or size of their own.
namespace Style {

// A colour of this table as a style sheet writes it, alpha included.
inline QString css(QRgb color) {
    return QColor::fromRgba(color).name(QColor::HexArgb);
}

// Brand colours
inline constexpr QRgb kYellowColor = 0xFFFBD033;
inline constexpr QRgb kGrayColor = 0xFF2D2D2D;
inline constexpr QRgb kDarkSurfaceColor = 0xFF373737;
inline constexpr QRgb kAmberColor = 0xFFFBC02D;
inline constexpr QRgb kNavyColor = 0xFF001831;
inline constexpr QRgb kWhiteColor = 0xFFFFFFFF;
inline constexpr QRgb kBlackColor = 0xFF000000;
inline constexpr QRgb kGrey500Color = 0xFF9E9E9E; // the standard grey, shade 500
inline constexpr QRgb kLightGreyColor = 0xFFBDBDBD;
inline constexpr QRgb kPageGreyColor = 0xFFF2F2F2;
inline constexpr QRgb kNearBlackColor = 0xFF212121;
inline constexpr QRgb kGreenColor = 0xFF4CAF50;
inline constexpr QRgb kRedColor = 0xFFE53935;
inline constexpr QRgb kBlueColor = 0xFF1E88E5;
inline constexpr QRgb kDividerColor = 0xFFE0E0E0;
inline constexpr QRgb kBackdropColor = 0x80000000;    // behind dialogs and sheets
inline constexpr QRgb kOverlayMaskColor = 0x33000000; // behind the loading indicator
inline constexpr QRgb kIndicatorColor = 0xE6303030;   // the loading and toast bubble
inline constexpr QRgb kNoticeStripColor = 0xFFFFF3D6;
inline constexpr QRgb kNoticeTextColor = 0xFF8A5A00;
inline constexpr QRgb kPlaceholderColor = 0xFFE6E6E6;
inline constexpr QRgb kPlaceholderIconColor = 0xFFB0B0B0;
inline constexpr QRgb kErrorTextColor = 0xFFD32F2F;
inline constexpr QRgb kSuccessColor = 0xFF2E7D32;
inline constexpr QRgb kInfoColor = 0xFF455A64;
inline constexpr QRgb kErrorColor = 0xFFC62828;
inline constexpr QRgb kFieldColor = 0xFFF5F5F5;

// Window
inline constexpr int kWindowWidth = 480;
inline constexpr int kWindowHeight = 860;

// Radii
inline constexpr qreal kDialogRadius = 14;
inline constexpr qreal kSheetRadius = 16;
inline constexpr qreal kSideMenuContentRadius = 16;
inline constexpr qreal kIndicatorRadius = 10;
inline constexpr qreal kCardRadius = 10;
inline constexpr qreal kFieldRadius = 8;
inline constexpr qreal kButtonRadius = 20;

// Sizes
inline constexpr int kDialogWidth = 320;
inline constexpr int kDialogIconSize = 56;
inline constexpr int kDialogButtonHeight = 40;
inline constexpr int kPackageSheetHeight = 440;
inline constexpr int kActionSheetItemHeight = 52;
inline constexpr int kActionSheetMargin = 10;
inline constexpr int kNoticeStripHeight = 36;
inline constexpr int kNoticeStripIconSize = 20;
inline constexpr int kQrCodeSize = 250;
inline constexpr int kQrCodeMargin = 10;

// Title bar of a pushed screen and icon buttons
inline constexpr int kTitleBarHeight = 56;
inline constexpr int kTitleBarIconSize = 24;
inline constexpr int kIconButtonPadding = 6;
inline constexpr int kIconButtonFocusRingWidth = 2;
inline constexpr QRgb kIconButtonHoverColor = 0x32808080; // grey at 50/255 behind a round icon control

// Invitation page, invitation records and administrator page
inline constexpr QRgb kInviteFrameColor = 0x66C4CEE8; // translucent blue-grey boxes on the background
inline constexpr QRgb kInviteCardColor = 0xFFFFF6F6;  // the light pink QR card
inline constexpr QRgb kInviteSubtitleColor = 0xFF615D5D;
inline constexpr QRgb kInviteHintColor = 0xFF948E8E;
inline constexpr QRgb kRecordsPanelColor = 0xFFF5F5F5;
inline constexpr int kInvitePageInsetX = 20;
inline constexpr int kInvitePageInsetY = 10;
inline constexpr int kInviteBoxRadius = 5;
inline constexpr int kInviteBoxInset = 15;
inline constexpr int kInviteCodeGap = 30;
inline constexpr int kInviteTextBoxRadius = 10;
inline constexpr int kInviteTextBoxInset = 10;
inline constexpr int kInviteTextFontSize = 15;
inline constexpr int kInviteFrameTopInset = 25;
inline constexpr int kInviteCardInset = 20;
inline constexpr int kInviteIconWidth = 50;
inline constexpr int kInviteIconGap = 20;
inline constexpr int kInviteNameFontSize = 20;
inline constexpr int kInviteQrGapAbove = 30;
inline constexpr int kInviteQrGapBelow = 20;
inline constexpr int kInviteHintIconSize = 16;
inline constexpr int kLongPressMs = 500;
inline constexpr int kRecordsInset = 15;
inline constexpr int kRecordsGap = 10;
inline constexpr int kRecordPaddingX = 15;
inline constexpr int kRecordPaddingY = 10;
inline constexpr int kRecordLineGap = 4;
inline constexpr int kAdminInset = 16;
inline constexpr int kAdminCardPadding = 16;
inline constexpr int kAdminRowGap = 12;
inline constexpr int kAdminShadowBlur = 12;
inline constexpr int kAdminShadowOffset = 2;
inline constexpr QRgb kAdminShadowColor = 0x40000000;
inline constexpr qreal kSideMenuWidthFactor = 0.62;  // the panel's share of the window width
inline constexpr qreal kSideMenuContentScale = 0.82; // the content's size while the menu is open
inline constexpr int kIndicatorMinWidth = 120;
inline constexpr int kIndicatorPadding = 18;
inline constexpr int kIndicatorSpinnerSize = 36;
inline constexpr int kToastBottomMargin = 110;
inline constexpr int kLoginFormWidth = 360;
inline constexpr int kFieldHeight = 44;
inline constexpr int kButtonHeight = 44;
inline constexpr int kSplashLogoWidth = 50;
inline constexpr int kSplashLogoGap = 10;
inline constexpr int kSplashNameGap = 1;
inline constexpr int kSplashTextGap = 20;
inline constexpr int kSplashNameFontSize = 35;
inline constexpr int kSplashVpnFontSize = 34;
inline constexpr int kSplashTextFontSize = 18;

// Account panel
inline constexpr QRgb kAccountMutedColor = 0xFFBDBDBD; // heading row while disconnected
inline constexpr int kAccountCardSideSpace = 60;       // the card is the window width less this
inline constexpr int kAccountCardHeight = 90;
inline constexpr int kAccountCardGap = 15;
inline constexpr int kAccountCardPaddingX = 10;
inline constexpr int kAccountCardPaddingY = 12;
inline constexpr int kAccountCardElevation = 3;
inline constexpr int kAccountBarWidth = 170;
inline constexpr int kAccountBarHeight = 4;
inline constexpr int kAccountButtonWidth = 80;
inline constexpr int kAccountButtonHeight = 25;
inline constexpr int kAccountRefreshIconSize = 18;

// Package sheet
inline constexpr QRgb kPackageHeaderGreyColor = 0xFFC5C4C4;
inline constexpr QRgb kPackageGoldColor = 0xFFD6A650;
inline constexpr QRgb kPackageCreamColor = 0xFFFFF7EC;
inline constexpr QRgb kPackageCardGreyColor = 0xFFF7F7FB;
inline constexpr QRgb kPackageBadgeColor = 0xFFF3D7A5;
inline constexpr QRgb kPackageBrownColor = 0xFF463014;
inline constexpr QRgb kPackageButtonColor = 0xFFF3D49E;
inline constexpr QRgb kPackageDiscountColor = 0xFFF44336; // red
inline constexpr int kPackageMargin = 20;
inline constexpr int kPackageCardWidth = 110;
inline constexpr int kPackageCardHeight = 150;
inline constexpr qreal kPackageCardRadius = 10;
inline constexpr int kPackageCardBorder = 3;
inline constexpr int kPackageBadgeHeight = 30;
inline constexpr qreal kPackageBadgeRadius = 20;
inline constexpr int kPackageAmountFontSize = 30;

// Coupons
inline constexpr QRgb kCouponBlueColor = 0xFFBBDEFB;
inline constexpr QRgb kCouponGreenColor = 0xFFC8E6C9;
inline constexpr QRgb kCouponPurpleColor = 0xFFE1BEE7;
inline constexpr QRgb kDeepPurpleColor = 0xFF673AB7; // deep purple, shade 500
inline constexpr QRgb kGrey600Color = 0xFF757575;
inline constexpr QRgb kCouponContentColor = 0xDE000000; // black at 87 %
inline constexpr int kCouponListInsetX = 16;
inline constexpr int kCouponListInsetY = 10;
inline constexpr int kCouponFaceInset = 16;
inline constexpr int kCouponFaceHeight = 115;
inline constexpr int kCouponTextPadding = 12;
inline constexpr int kCouponDividerHeight = 100;
inline constexpr int kCouponDividerMargin = 16;
inline constexpr qreal kCouponLineOffsetFactor = 0.023; // of the window width
inline constexpr int kCouponTitleBarHeight = 56;
inline constexpr int kCouponEmptyFontSize = 18;

// Switches: a row of text with the switch at its right end
inline constexpr int kSwitchRowHeight = 56;
inline constexpr int kSwitchRowFontSize = 15;
inline constexpr int kSwitchTrackWidth = 46;
inline constexpr int kSwitchTrackHeight = 26;
inline constexpr int kSwitchKnobInset = 3;
inline constexpr int kSwitchGap = 12;
inline constexpr QRgb kSwitchOffColor = 0xFFBDBDBD;
inline constexpr QRgb kSwitchKnobColor = 0xFFFFFFFF;
inline constexpr QRgb kSwitchDisabledTextColor = 0xFF9E9E9E;
inline constexpr qreal kSwitchDisabledOpacity = 0.45;

// Font sizes (pixels)
inline constexpr int kBodyFontSize = 14;
inline constexpr int kTitleFontSize = 17;
inline constexpr int kSmallFontSize = 12;
inline constexpr int kFormTitleFontSize = 30;

// Durations (milliseconds); Motion::duration() scales them for tests
inline constexpr int kSplashDurationMs = 5000;
inline constexpr int kRouteTransitionMs = 350;
inline constexpr int kModalFadeMs = 180;
inline constexpr int kSheetSlideMs = 250;
inline constexpr int kSideMenuMs = 300;
inline constexpr int kToastMs = 2000;
inline constexpr int kIndicatorFadeMs = 150;
inline constexpr int kSpinnerTurnMs = 1000;
inline constexpr int kFormNoticeMs = 4000;
inline constexpr int kFormCompletionMs = 600;
inline constexpr int kSwitchMs = 150;
inline constexpr int kMarqueeSpeedPxPerSecond = 50;
inline constexpr int kMarqueeGap = 60;
// A notice at reading speed stays easy to follow at this rate (3 px a frame); every frame costs the
// process and the display server several wake-ups, which a laptop pays for as long as the list is open.
inline constexpr int kMarqueeMaxFramesPerSecond = 17;

// Curves
inline constexpr QEasingCurve::Type kRouteTransitionCurve = QEasingCurve::OutCubic;
inline constexpr QEasingCurve::Type kSideMenuCurve = QEasingCurve::InOutCubic;
inline constexpr QEasingCurve::Type kSheetCurve = QEasingCurve::OutCubic;
inline constexpr qreal kRouteTransitionStartScale = 0.6;

} // namespace Style
