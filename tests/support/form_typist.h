#pragma once

#include <QString>

// Types into whichever control has the focus, as a user at the keyboard does. Plain
// characters are typed as they stand; {Name} is a key without a character (Tab, Esc, Bksp,
// Del, Enter, End, Home, Left, Right), {Ctrl+V} is Control with a capital letter, and
// {Paste:text} pastes text into the focused text box through the clipboard.
//
// After every key whatever it queued runs before the next key, as it does between a user's
// keystrokes. Returns false (with a test failure recorded) when a key could not be typed.
namespace FormTypist {

[[nodiscard]] bool type(const QString& keys);

} // namespace FormTypist
