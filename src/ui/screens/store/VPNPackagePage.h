#pragma once

#include <QWidget>

// The package purchase page, always shown in the package sheet.
class VPNPackagePage : public QWidget {
    Q_OBJECT
public:
    explicit VPNPackagePage(QWidget *parent = nullptr);

    // Opens the package sheet (440 high, from the bottom) over the screen that holds `from`.
    static void openSheet(QWidget *from);
};
