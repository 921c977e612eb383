#include "Shots.h"

#include "HomeFixture.h"
#include "ui/kit/Style.h"
#include "ui/screens/settings/SettingsPage.h"

using namespace Qt::StringLiterals;

namespace Shots {

// "设置" as a first open shows it (both off, the second not yet usable), and with both switches on.
void settings() {
    HomeFixture f;
    f.window->resize(Style::kWindowWidth, Style::kWindowHeight);
    if (!f.waitForHome())
        return;
    f.app->navigator()->pushNamed(SettingsPage::kRoute);
    save(u"settings"_s, f.window.get());
    f.app->navigator()->pop();
    f.launch->present = true;
    AppCommon::setStorage(StoreKeys::kAutoConnect, StoreKeys::kTrue);
    f.app->navigator()->pushNamed(SettingsPage::kRoute);
    save(u"settings-on"_s, f.window.get());
}

} // namespace Shots
