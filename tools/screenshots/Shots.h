#pragma once

#include <QString>

class AppWindow;
class QWidget;

// The shared steps of the screenshot tool, and one function per area of the client that renders its
// screens. Each area's function lives in a file of its own.
namespace Shots {

void setDir(const QString &dir);
int failures();

// Lets animations, timers and queued work finish.
void settle();
// Paints the window with its dialogs, sheets and overlay into <dir>/<name>.png.
void save(const QString &name, QWidget *window);
void closeLayers(QWidget *window);
// A shown main window of the client's size with an empty vertical layout.
AppWindow *newWindow();

void homeScreens();
void homeChecks();
void loginAndLines();
void accountAndStore();
void inviteAndAdmin();
void logAndTray();
void settings();

} // namespace Shots
