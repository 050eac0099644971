/*
 * Reads the stored window placement on the database service's queue, then posts the rows to the UI
 * thread, which places or maximizes the main window and asks for it to be shown. Showing comes
 * last on both paths, so a missing service or a failed read costs only the placement.
 */
#include "shell/restore_window.h"

#include <cstdio>

#include "platform/database_files.h"
#include "shell/window_geometry.h"

namespace yx::shell {

namespace {

using nlohmann::ordered_json;
using platform::Application;

constexpr const char* kMain = "main";
constexpr const char* kDatabase = "sqlite:vorlane.db";
constexpr const char* kHasSettings = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'";
constexpr const char* kPlacementRows = "SELECT key, value FROM settings WHERE key LIKE 'window.%'";

// The placement rows; none in a new database, whose tables the page has yet to make.
Result<ordered_json> read_placement_rows(platform::DatabaseFiles& service) {
  // Selecting from a missing table is an SQL error, so sqlite_master is asked first; a new
  // database then yields an empty array, not a failure.
  auto has_settings = service.load_and_select(kDatabase, kHasSettings);
  if (!has_settings) return has_settings;
  if (has_settings->empty()) return ordered_json::array();
  return service.load_and_select(kDatabase, kPlacementRows);
}

void place_main_window(Application& app, const Result<ordered_json>& rows) {
  if (!rows) {
    std::fprintf(stderr, "Vorlane: could not restore the window geometry: %s\n", rows.error().c_str());
    std::fflush(stderr);
    return;
  }
  const WindowGeometry stored = geometry_from_rows(*rows);
  // No rectangle means maximize: either the stored state was maximized, or fit_to_monitors gave no
  // result.
  const auto fitted =
      stored.maximized ? std::nullopt : fit_to_monitors(stored, app.monitors(), app.window_frame(kMain));
  if (fitted)
    (void)app.place_window(kMain, *fitted);
  else
    (void)app.maximize_window(kMain);
}

}  // namespace

void restore_window_geometry(Application& app) {
  if (!app.has_window(kMain)) return;
  platform::DatabaseFiles* service = app.database_files();
  if (!service) {
    app.show_window_at_first_commit(kMain);
    return;
  }
  service->run_in_order([&app, service] {
    // The capture initializer runs the read here, on the service's side, before post_to_ui is
    // called; the UI thread gets only finished rows.
    app.post_to_ui([&app, rows = read_placement_rows(*service)] {
      place_main_window(app, rows);
      app.show_window_at_first_commit(kMain);
    });
  });
}

}  // namespace yx::shell
