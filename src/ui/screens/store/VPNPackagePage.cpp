#include "VPNPackagePage.h"

#include "BottomSheet.h"
#include "Style.h"

VPNPackagePage::VPNPackagePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vpnPackagePage"));
}

void VPNPackagePage::openSheet(QWidget *from) {
    BottomSheet::open(from, new VPNPackagePage, Style::kPackageSheetHeight);
}
