#pragma once

#include <QFont>
#include <QStringList>

// The fonts the client draws with: a CJK font for all text, the bold display font of the logo, and the
// two bundled icon fonts.
class Fonts {
public:
    // Makes the bundled assets reachable and sets the application font, without the icon fonts: all the
    // first frame needs. Safe to call more than once.
    static void prepare();
    // prepare(), then registers the bundled icon fonts; safe to call more than once.
    static void load();

    static QFont text(int pixelSize, int weight = QFont::Normal);
    // Stands in for the product's display face "FZDaLTJ", which is not ours to ship.
    static QFont display(int pixelSize, int weight = QFont::Bold);
    static QFont materialIcons(int pixelSize);
    static QFont brandIcons(int pixelSize);

    static QStringList textFamilies();
};
