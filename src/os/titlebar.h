// Colours of a window's title bar.
#pragma once

#include <cstdint>

#include "common/result.h"
#include "os/native_window.h"

namespace yx::os {

// The value that leaves a colour at the window system's default.
inline constexpr std::uint32_t kDefaultCaptionColor = 0xFFFFFFFF;

// Sets the caption (background) and text colours of `window`'s title bar. Colours are Windows
// COLORREF values 0x00BBGGRR (red in the low byte); kDefaultCaptionColor restores the default.
// On Linux the title bar is a client-side GtkHeaderBar: the window's own one when it has one, else
// one installed here, which is only possible before the window is first realized (shown); a
// realized window without a header bar fails with "the window has no client-side title bar".
// UI thread only. `window` must be a live window.
Status set_titlebar_colors(NativeWindow* window, std::uint32_t caption_bgr, std::uint32_t text_bgr);

// Gives `window` a client-side title bar that set_titlebar_colors can colour. Call before the
// window is first shown; does nothing when the window already has one. UI thread only.
void install_caption_bar(NativeWindow* window);

}  // namespace yx::os
