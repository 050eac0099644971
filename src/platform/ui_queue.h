// Tasks posted to the UI thread from any thread, run there in posting order.
#pragma once

#include <functional>

namespace yx::platform {

// Queues `task` to run on the GTK main loop's thread after every task posted before it. Returns
// false, dropping the task, once the loop has been shut down (`close_ui_queue`).
bool post_to_ui_thread(std::function<void()> task);

// From then on posted tasks are dropped (the process is ending).
void close_ui_queue();

// Whether the caller runs on the UI thread (the thread that owns the default main context).
bool on_ui_thread();

}  // namespace yx::platform
