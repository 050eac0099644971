#include "platform/ui_queue.h"

#include <glib.h>

#include <deque>
#include <mutex>

namespace yx::platform {

namespace {

// One queue drained by one idle source: a single source keeps the order strict, also between tasks
// posted from the UI thread itself and from other threads.
struct Queue {
  std::mutex mu;
  std::deque<std::function<void()>> tasks;
  bool scheduled = false;
  bool closed = false;
};

Queue& queue() {
  static Queue* q = new Queue;  // lives until the process ends
  return *q;
}

gboolean drain(gpointer) {
  Queue& q = queue();
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(q.mu);
      if (q.tasks.empty() || q.closed) {
        q.scheduled = false;
        return G_SOURCE_REMOVE;
      }
      task = std::move(q.tasks.front());
      q.tasks.pop_front();
    }
    task();
  }
}

}  // namespace

bool post_to_ui_thread(std::function<void()> task) {
  Queue& q = queue();
  {
    std::lock_guard lock(q.mu);
    if (q.closed) return false;
    q.tasks.push_back(std::move(task));
    if (q.scheduled) return true;
    q.scheduled = true;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, drain, nullptr, nullptr);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  return true;
}

void close_ui_queue() {
  Queue& q = queue();
  std::lock_guard lock(q.mu);
  q.closed = true;
  q.tasks.clear();
}

bool on_ui_thread() { return g_main_context_is_owner(g_main_context_default()); }

}  // namespace yx::platform
