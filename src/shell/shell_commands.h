// The shell's own command bodies: the AI key, launch at login, title-bar colours, the input level
// and the greeting. All run on the UI thread (the dispatcher calls them inline).
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"
#include "platform/app_handle.h"

namespace yx::shell {

// The user's OpenRouter key in the credential store (service "Vorlane", account "openrouter").
// Fails with the credential store's texts (os/credential_store.h), e.g.
// "No matching entry found in secure storage" before any key was stored.
Result<std::string> read_api_key();

// Stores the key exactly as given (no trimming, no check of its form), replacing the previous one.
// A key over 2,560 bytes in UTF-16 fails with
// "Attribute 'password' is longer than platform limit of 2560 chars"; else the store's texts.
Status store_api_key(const std::string& key);

// Launch at login for this program (entry "app.yoxel.vorlane", named "Yoxel"). Failures are the
// system's error texts; disabling an absent entry fails with "No such file or directory (os error 2)".
Status enable_launch_at_login(platform::AppHandle& app);
Status disable_launch_at_login(platform::AppHandle& app);
Result<bool> launch_at_login_enabled(platform::AppHandle& app);

// Colours the title bar of the calling window `window` (a label); colours are 0x00BBGGRR.
// Fails with "window not found" when no window has that label, else with the title bar's text.
Status set_titlebar_colors(platform::AppHandle& app, const std::string& window, std::uint32_t caption,
                           std::uint32_t text);

// The microphone's input level from 0 to 1 while a recording runs; 0 otherwise. Never fails.
float current_input_level();

// "Hello, {name}! You've been greeted from the back end."
std::string greeting(const std::string& name);

}  // namespace yx::shell
