// Where a window sits on the screen, in physical (device) pixels: what native code needs to place a
// window before it is first shown.
#pragma once

namespace yx::platform {

// A rectangle on the screen: left and top edge in screen coordinates, width and height.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const ScreenRect&) const = default;
};

// What a window's frame (the window manager's, or the program's own title bar and border) adds
// around the window's outer position and inner size, the pair the window commands read and set:
// the frame's left and top edges lie `left` and `top` before the outer position; its right and
// bottom edges lie `right` and `bottom` past the outer position plus the inner size.
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const FrameMargins&) const = default;
};

// A window's frame, and the smallest inner size the window system lets the window have.
struct WindowFrame {
  FrameMargins margins;
  int min_width = 0;
  int min_height = 0;

  bool operator==(const WindowFrame&) const = default;
};

}  // namespace yx::platform
