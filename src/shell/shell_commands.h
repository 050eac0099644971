// The shell's own commands, all on the UI thread and granted to the main page but the greeting,
// which is known but granted to no page:
//   get_api_key, set_api_key {key}     the user's OpenRouter key in the credential store
//   autostart_enable, autostart_disable, autostart_is_enabled   launch at login
//   set_titlebar_colors {caption, text}   the calling window's title-bar colours
//   greet {name}
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"
#include "platform/app_handle.h"
#include "platform/command_registry.h"

namespace yx::shell {

void add_shell_commands(platform::CommandRegistry& commands);

// The key in the credential store (service "Vorlane", account "openrouter"). Fails with the
// credential store's texts (os/credential_store.h), e.g. "No matching entry found in secure
// storage" before any key was stored.
Result<std::string> get_api_key();

// Stores the key exactly as given (no trimming, no check of its form), replacing the previous one.
// A key over 2,560 bytes in UTF-16 fails with
// "Attribute 'password' is longer than platform limit of 2560 chars"; else the store's texts.
Status set_api_key(const std::string& key);

// Launch at login for this program (entry "app.yoxel.vorlane", named "Yoxel"). Failures are the
// system's error texts; disabling an absent entry fails with "No such file or directory (os error 2)".
Status autostart_enable();
Status autostart_disable();
Result<bool> autostart_is_enabled();

// Colours the title bar of the window labelled `window`; colours are 0x00BBGGRR. Fails with
// "window not found" when no window has that label, else with the title bar's text.
Status set_titlebar_colors(platform::AppHandle& app, const std::string& window, std::uint32_t caption,
                           std::uint32_t text);

// "Hello, {name}! You've been greeted from the back end."
std::string greet(const std::string& name);

}  // namespace yx::shell
