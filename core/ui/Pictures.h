#pragma once

#include <QPixmap>
#include <QString>

namespace vrmx::ui::pictures {

// The program's own pictures, painted on demand and cached.

// A picture of the toolbar's picture list by its number (1 to 12).
QPixmap toolbar(int number, int size = 24);
// The picture of a navigation button by its control name ("Picture17").
QPixmap navigationButton(const QString& control, const QSize& size);
// The navigation panel's background with tab `tab` (0 to 5) highlighted:
// title bar with its marks, the six tab strips, the page area and the frame
// of the bottom row.
QPixmap navigationBackground(int tab);
// The picture of the about box.
QPixmap about(const QSize& size);
// The login's pictures: the large one at the left, the two small ones
// before the user and password labels.
QPixmap loginIcon(int size = 32);
QPixmap userIcon(int size = 16);
QPixmap keyIcon(int size = 16);
// The picture buttons of the maintenance tool, by index: the launcher's (the
// main program, the maintenance functions, close) and the data-path
// window's (server, client, close).
QPixmap launcherButton(int index, int size = 64);
QPixmap dataPathButton(int index, int size = 64);
// The program's window icon.
QPixmap appIcon(int size = 32);

} // namespace vrmx::ui::pictures
