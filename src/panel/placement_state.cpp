/*
 * Keeps the move target behind a mutex while the generation stays an atomic outside it. Taking the
 * target copies and empties it under one lock, so two callers cannot both receive the same target.
 */
#include "panel/placement_state.h"

namespace yx::panel {

void PlacementState::store_target(PanelRect target) {
  std::lock_guard lock(target_lock_);
  target_ = target;
}

void PlacementState::clear_target() {
  std::lock_guard lock(target_lock_);
  target_.reset();
}

std::optional<PanelRect> PlacementState::take_target() {
  std::lock_guard lock(target_lock_);
  std::optional<PanelRect> taken = target_;
  target_.reset();
  return taken;
}

std::optional<PanelRect> PlacementState::target() const {
  std::lock_guard lock(target_lock_);
  return target_;
}

void PlacementState::clear_target_if_current(std::uint64_t generation) {
  std::lock_guard lock(target_lock_);
  if (generation_.load() == generation) target_.reset();
}

}  // namespace yx::panel
