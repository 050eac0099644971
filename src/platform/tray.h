// The notification-area icon with its menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace yx::platform {

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Pressed, Released };

struct TrayEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave } kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Released;
};

struct TrayMenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

struct TrayIcon {
  std::vector<TrayMenuItem> menu;
  bool menu_on_left_click = false;
  const unsigned char* icon_rgba = nullptr;  // 32 x 32 RGBA, or none
  std::function<void(const std::string& item_id)> on_menu;
  std::function<void(const TrayEvent&)> on_icon;
  // Whether the desktop shows the icon: called with true when a tray host took it, false when none
  // did or the host went away. Until the first call, assume none.
  std::function<void(bool shown)> on_host_changed;
};

}  // namespace yx::platform
