#pragma once

// The keys a single-line text field edits with, on this platform.

#include <QKeyCombination>

class QKeyEvent;

namespace tavrinel {

// Whether a single-line text field that can be edited does something with
// this key on this platform: its standard editing keys (Qt's lists for the
// platform), Backspace and Delete, the cursor keys it moves by, and a key
// that types text.
[[nodiscard]] bool line_edit_uses_key(const QKeyEvent &event);
// The same for a key as it would be pressed.
[[nodiscard]] bool line_edit_uses_key(QKeyCombination key);

} // namespace tavrinel
