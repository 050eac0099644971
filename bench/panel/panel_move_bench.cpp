// Real animated panel moves on an X server with openbox: how regularly frames reach the window and
// how long the first frame takes after the command. Prints figures; asserts nothing.
//
// Without a display it runs itself again inside tools/with-desktop.sh --wm.
#include "os/panel_desktop.h"
#include "panel/panel.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/gtk_panel_host.h"  // after yx::Status: it includes Xlib and undoes its Status macro

namespace {

// The program's panel control, kept for the whole run: a move's thread may outlive a test.
yx::panel::PanelControl& control() {
  static auto* panel = new yx::panel::Panel;
  return panel->control();
}

using Clock = std::chrono::steady_clock;
using yx::PanelRect;

// The host application, with a time stamp for every posted task as it runs on the UI thread: each
// is one frame of the move.
struct TimedApp {
  yx::test::FakeApp app;
  std::vector<Clock::time_point> ran;

  TimedApp() {
    yx::panel::host::host_on_gtk(app);
    app.post = [this, queue = app.post](std::function<void()> task) {
      return queue([this, task = std::move(task)] {
        task();
        ran.push_back(Clock::now());
      });
    };
  }
};

// Runs the real main loop (blocking in poll, as the program does) until `done` holds or `ms` pass;
// `done` is checked every 5 ms.
void run_loop_until(const std::function<bool()>& done, int ms) {
  struct Wait {
    GMainLoop* loop;
    const std::function<bool()>* done;
    Clock::time_point end;
  } wait{g_main_loop_new(nullptr, FALSE), &done, Clock::now() + std::chrono::milliseconds(ms)};
  g_timeout_add(5, [](gpointer data) -> gboolean {
    auto* w = static_cast<Wait*>(data);
    if ((*w->done)() || Clock::now() >= w->end) {
      g_main_loop_quit(w->loop);
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }, &wait);
  g_main_loop_run(wait.loop);
  g_main_loop_unref(wait.loop);
}

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  if (getenv("DISPLAY") == nullptr || *getenv("DISPLAY") == '\0') {
    const char* wrapper = YX_SOURCE_DIR "/tools/with-desktop.sh";
    execl(wrapper, wrapper, "--wm", "--no-keyring", "--", argv[0], static_cast<char*>(nullptr));
    std::perror("yx_bench_panel: cannot start a desktop session");
    return 1;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "yx_bench_panel: no display\n");
    return 1;
  }
  using namespace yx::panel::host;
  TimedApp timed;
  GtkWindow* panel = make_panel_window();
  timed.app.windows["panel"] = native(panel);

  const PanelRect left{100, 200, 377, 420};
  const PanelRect right{1300, 500, 377, 420};
  (void)control().place(timed.app, left);
  (void)control().glance(timed.app);
  pump_until([&] { return server_rect(panel) == left; });
  pump_for(200);

  constexpr int kMoves = 10;
  std::vector<double> intervals, first_frame, durations;
  std::vector<std::size_t> frames_per_move;
  for (int i = 0; i < kMoves; ++i) {
    const PanelRect target = i % 2 == 0 ? right : left;
    timed.ran.clear();
    const auto command = Clock::now();
    (void)control().place_tween(timed.app, target, {}, {}, false);
    run_loop_until([&] { return server_rect(panel) == target && ms_between(command, Clock::now()) > 1300; }, 3000);
    if (timed.ran.empty()) continue;
    first_frame.push_back(ms_between(command, timed.ran.front()));
    durations.push_back(ms_between(command, timed.ran.back()));
    frames_per_move.push_back(timed.ran.size());
    for (std::size_t f = 1; f < timed.ran.size(); ++f) intervals.push_back(ms_between(timed.ran[f - 1], timed.ran[f]));
  }

  std::size_t total_frames = 0;
  for (auto n : frames_per_move) total_frames += n;
  std::printf("panel move (%d moves of 1,200 x 300 px, default springs, %zu frames applied)\n", kMoves, total_frames);
  std::printf("  frame interval  median %.2f ms  p95 %.2f ms  worst %.2f ms  (tick 16 ms; a tick whose rounded "
              "rectangle is unchanged posts no frame)\n", percentile(intervals, 0.5),
              percentile(intervals, 0.95), intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end()));
  std::printf("  command to first frame  median %.2f ms  worst %.2f ms\n", percentile(first_frame, 0.5),
              first_frame.empty() ? 0 : *std::max_element(first_frame.begin(), first_frame.end()));
  std::printf("  command to final frame  median %.1f ms  worst %.1f ms  (limit 1,200 ms)\n", percentile(durations, 0.5),
              durations.empty() ? 0 : *std::max_element(durations.begin(), durations.end()));
  gtk_widget_destroy(GTK_WIDGET(panel));
  return 0;
}
