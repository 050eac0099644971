/*
 * Carries out the panel commands by combining three shared parts: the placement state, the window
 * and the move launcher. Each placement command advances the state's generation to end an earlier
 * move, and the stored target records where a move in progress is heading. A tween gets the new
 * generation along with its start and target, while the paths that place at once go straight to
 * the window.
 */
#include "panel/panel_control.h"

namespace yx::panel {

Result<os::NativeWindow*> find_panel_window(platform::AppHandle& app) {
  os::NativeWindow* window = app.native_window(kPanelLabel);
  if (window == nullptr) return fail("no panel window");
  return window;
}

PanelControl::PanelControl(PlacementState& state, os::PanelWindow& window, MoveLauncher& launcher)
    : state_(state), window_(window), launcher_(launcher) {}

Status PanelControl::hide(platform::AppHandle& app) {
  if (app.native_window(kPanelLabel) == nullptr) return fail("no panel window");
  return app.hide_window(kPanelLabel);
}

Status PanelControl::place(platform::AppHandle& app, PanelRect rect) {
  // The move is ended before the window lookup, so that it stops even if the lookup fails.
  state_.advance();
  state_.clear_target();
  auto window = find_panel_window(app);
  if (!window) return std::move(window).take_failure();
  return window_.place(*window, rect);
}

Status PanelControl::glance(platform::AppHandle& app) {
  auto window = find_panel_window(app);
  if (!window) return std::move(window).take_failure();
  window_.claim_styles(*window, true);
  window_.show_without_activation(*window);
  return {};
}

Status PanelControl::release(platform::AppHandle& app) {
  auto window = find_panel_window(app);
  if (!window) return std::move(window).take_failure();
  window_.claim_styles(*window, true);
  return {};
}

Status PanelControl::claim(platform::AppHandle& app) {
  auto window = find_panel_window(app);
  if (!window) return std::move(window).take_failure();
  window_.claim_styles(*window, false);
  window_.bring_to_foreground(*window);
  return {};
}

Status PanelControl::place_tween(platform::AppHandle& app, PanelRect target, Spring sx, Spring sy,
                                 bool immediate) {
  auto window = find_panel_window(app);
  if (!window) return std::move(window).take_failure();
  // Advanced only after the lookup succeeded, so a missing window leaves a running move and its
  // target untouched.
  const std::uint64_t generation = state_.advance();

  std::optional<PanelRect> from = window_.outer_rect(*window);
  // The test for a missing rectangle comes before the comparison, which dereferences it.
  if (immediate || !from || *from == target) return place_now(*window, target);

  // Stored before the launch so that the target is already known once the thread runs; if the
  // launch fails, place_now clears it again.
  state_.store_target(target);
  PanelTween tween{&app, sx, sy, generation, *window, *from, target};
  // Without a thread the move cannot run; landing at the target beats ending the process.
  if (!launcher_.launch(tween)) return place_now(*window, target);
  return {};
}

Status PanelControl::place_stop(platform::AppHandle& app) {
  state_.advance();
  std::optional<PanelRect> target = state_.take_target();
  if (!target) return {};
  auto window = find_panel_window(app);
  if (!window) return std::move(window).take_failure();
  return window_.place(*window, *target);
}

Status PanelControl::place_now(os::NativeWindow* window, PanelRect rect) {
  // Without this, a move to A replaced by an immediate placement at B would leave A stored, and a
  // later place_stop would put the panel back at A.
  state_.clear_target();
  return window_.place(window, rect);
}

}  // namespace yx::panel
