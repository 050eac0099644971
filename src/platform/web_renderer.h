// How the web views draw. They never use GPU compositing (their settings say so), yet WebKitGTK's
// DMA-BUF renderer still sets up EGL and the GL driver (a software one where there is no GPU) in
// both the program and its web process before the first page loads: start-up time and memory for
// nothing. WebKitGTK's own environment switch turns that renderer off; it must be set before any
// thread that may read the environment starts and before the web context exists, so the process
// entry calls this first.
#pragma once

namespace yx::platform {

// Sets WEBKIT_DISABLE_DMABUF_RENDERER=1 unless the environment already names a value (a user
// who sets it to 0 keeps the DMA-BUF renderer). Call from main() before anything else runs.
void use_shared_memory_web_rendering();

}  // namespace yx::platform
