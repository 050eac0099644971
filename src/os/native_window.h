// A window's native handle as the OS seam takes it: a GtkWindow* on Linux, an HWND on Windows.
// Opaque everywhere but in the seam's own back end; the platform hands it out by window label.
#pragma once

namespace yx::os {

struct NativeWindow;

}  // namespace yx::os
