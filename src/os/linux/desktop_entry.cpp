/*
 * Builds the text of an autostart entry and reads such a text back to see whether it is still on.
 * Writing escapes the program's path in two layers, in the reverse of the order a reader undoes
 * them. Reading goes line by line and starts from on, so only an explicit switch-off in the main
 * group counts.
 */
#include "os/linux/desktop_entry.h"

namespace yx::os {

std::string desktop_exec_argument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The string-value escapes apply to the whole value before the Exec quoting is read.
  std::string value;
  // A dollar sign, already preceded by one backslash from the quoting, ends up with two; a
  // backslash in the argument ends up as four.
  for (char c : quoted) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

std::string autostart_desktop_entry(std::string_view name, std::string_view executable) {
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text.append(name);
  text.append("\nExec=").append(desktop_exec_argument(executable));
  text.append("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  return text;
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool desktop_entry_switched_on(std::string_view text) {
  bool in_main_group = false;
  bool on = true;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // A last line without a newline leaves the text empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    // Nothing sets on back to true, so one switch-off wins whatever lines follow.
    if (key == "Hidden" && value == "true") on = false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") on = false;
  }
  return on;
}

}  // namespace yx::os
