/*
 * Sets one environment variable, keeping an existing value, even an empty one.
 */
#include "platform/web_renderer.h"

#include <cstdlib>

namespace yx::platform {

void use_shared_memory_web_rendering() { ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/0); }

}  // namespace yx::platform
