#pragma once
// The system menu, the message box and the file chooser.

namespace vexo {

// Shows the text on the LCD with a blinking mark until a key is pressed.
void show_message(const char* mark, const char* format, ...) __attribute__((format(printf, 2, 3)));
void menu_enter();
void menu_leave();
int system_menu();

} // namespace vexo
