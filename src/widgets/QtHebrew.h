#pragma once

class QApplication;

// Qt's own windows (file dialogs, the print preview, the printer chooser) in
// Hebrew, the application laid out right to left and in one font, tooltips
// included. Once, after the application is made and before any window.
namespace QtHebrew {

// False when Qt's Hebrew texts are not installed: the layout and the font are
// set all the same, and Qt's own texts stay English.
bool install(QApplication &app);

} // namespace QtHebrew
