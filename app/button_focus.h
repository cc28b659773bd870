#pragma once

// The window's push buttons and the keyboard. A button that keeps the focus
// through the dialog it opened gets the keys once the dialog has closed and
// the window is not yet active again (Space then opened the dialog again).
// Here a button takes the focus by Tab only, never by a click; once it has
// run, the focus goes to a home widget (the lyrics list) and the window takes
// the keys again, so after any button Space plays and pauses and the arrows
// move the lines. A keyboard user still reaches every button with Tab and
// presses the one reached with Space, which the button takes over the
// window's play/pause while it has the focus.

class QAbstractButton;
class QWidget;

namespace tavrinel {

// Applies that rule to button.
void keep_button_off_the_keys(QAbstractButton *button, QWidget *home);
// Applies it to every push button inside root.
void keep_buttons_off_the_keys(QWidget *root, QWidget *home);

} // namespace tavrinel
