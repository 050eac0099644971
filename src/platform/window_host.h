// One configured window: its GTK window, its web view and its page's bridge state.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/config.h"

namespace yx::platform {

struct EventListener {
  std::string event;
  std::uint32_t handler;  // the page's callback id
};

struct WindowHost {
  WindowConfig config;
  GtkWindow* window = nullptr;  // nullptr once destroyed
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  // Counts committed page loads: a reply or event meant for an earlier page is dropped.
  std::uint64_t page_generation = 0;
  bool page_requested = false;  // the page's load was started (a held-back page starts later)
  bool page_committed = false;  // the page's first load committed
  bool show_at_commit = false;  // show_window_at_first_commit was asked before that
  std::map<std::uint64_t, EventListener> listeners;  // by event id
  std::vector<std::function<void(WindowEvent&)>> handlers;
  int last_x = INT32_MIN, last_y = INT32_MIN, last_w = -1, last_h = -1, last_scale = 0;
};

}  // namespace yx::platform
