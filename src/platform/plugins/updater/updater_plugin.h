// The updater service's page commands:
//
//   "plugin:updater|check" {}        -> null, or {rid, version, currentVersion, date, body} for a
//                                       release newer than the running program (date and body are
//                                       the manifest's pub_date and notes, or null)
//   "plugin:updater|download_and_install" {rid, onEvent?} -> null once the release found under
//                                       `rid` is in place; the program runs it at its next start.
//                                       A channel `onEvent` hears {"event":"Started","data":
//                                       {"contentLength":n|null}}, one {"event":"Progress","data":
//                                       {"chunkLength":n}} per piece, then {"event":"Finished"}
//
// Both run on a blocking thread; their failures are the updater's texts (updater.h). An unknown
// `rid` answers "no update was found under that id". "download" and "install" are reserved: the
// pages install in one step only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/plugin.h"
#include "platform/plugins/updater/updater.h"

namespace yx::platform {

// The service of the shipped program: its settings come from the application's configuration
// ("updater": `endpoints`, one https address; `pubkey`, the base64 of the minisign public-key file;
// optionally `certificateFile`, certificates to trust instead of the system's, which only a test
// build sets), the current version from the package information, and the executable to replace is
// the program's own, resolved at start-up. Fails to initialise when those settings are unusable.
std::unique_ptr<Plugin> updater_plugin();

// Delivers one message to a callback of a page (Application::call_page).
using PageCall = std::function<void(const std::string& window, std::uint64_t page, std::uint32_t callback,
                                    std::string payload_json)>;

// The service with a configuration given whole and its own delivery of channel messages (tests).
std::unique_ptr<Plugin> updater_plugin(updater::UpdaterConfig config, PageCall call_page);

}  // namespace yx::platform
