// Who owns the panel's position right now: the placement generation and the target of the animated
// move in progress.
//
// Every placement command advances the generation; a move remembers the value it started under and
// stops as soon as the value changes, and a frame posted under an older value is dropped. The target
// lets `panel_place_stop` finish the current move at once. The increments happen on the UI thread;
// move threads only read the generation and clear the target.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "common/panel_types.h"

namespace yx::panel {

class PlacementState {
 public:
  // Adds one to the generation and answers the new value (sequentially consistent).
  std::uint64_t advance() { return generation_.fetch_add(1) + 1; }
  std::uint64_t generation() const { return generation_.load(); }
  bool is_current(std::uint64_t generation) const { return generation_.load() == generation; }

  // The lock is held for one read or write of the target only, never across a window call.
  void store_target(PanelRect target);
  void clear_target();
  std::optional<PanelRect> take_target();
  std::optional<PanelRect> target() const;
  // Empties the target only while `generation` is still current, so a finished older move never
  // forgets the target that a newer move stored.
  void clear_target_if_current(std::uint64_t generation);

 private:
  std::atomic<std::uint64_t> generation_{0};
  mutable std::mutex target_lock_;
  std::optional<PanelRect> target_;
};

}  // namespace yx::panel
