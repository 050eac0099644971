// Desktop Entry files (the freedesktop.org format) for the autostart entry.
#pragma once

#include <string>
#include <string_view>

namespace yx::os {

// One argument of an Exec key, quoted so that it reaches the program unchanged whatever it holds:
// double quotes around it, `"` `` ` `` `$` `\` escaped inside them, `%` doubled (field codes), and
// the result escaped as a string value (backslash, newline, tab, return).
std::string desktop_exec_argument(std::string_view argument);

// The autostart entry's text: an Application named `name` starting `executable` with no
// arguments, switched on.
std::string autostart_desktop_entry(std::string_view name, std::string_view executable);

// Whether an entry's text leaves it switched on: false when its [Desktop Entry] group has
// Hidden=true or X-GNOME-Autostart-enabled=false.
bool desktop_entry_switched_on(std::string_view text);

}  // namespace yx::os
