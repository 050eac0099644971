/*
 * Keeps the commands by name and, at start-up, turns them and the configuration's grant table into
 * one permission authority. A repeated name does not fail when it is added: the first entry stays,
 * the name is noted, and grant_commands reports it later. All registration therefore has to come
 * before grant_commands, which copies the window lists and does not see later additions.
 */
#include "platform/command_registry.h"

#include <algorithm>
#include <set>

namespace yx::platform {

Result<std::string> CommandCall::calling_window() const {
  if (window.empty())
    return fail(ArgReader::refusal(name, "window", "the calling web view is not a window's own web view"));
  return window;
}

Failure not_available(std::string_view command) {
  return fail(std::string(command) + " is not available in this build");
}

void CommandRegistry::add(CommandEntry entry) {
  if (entries_.count(entry.name)) {
    duplicates_.push_back(entry.name);
    return;
  }
  // The key needs its own copy: moving entry.name into it would leave the stored entry without a
  // name, and grant_commands looks grants up by that name.
  std::string name = entry.name;
  entries_.emplace(std::move(name), std::move(entry));
}

void CommandRegistry::reserve(std::string name, std::optional<Grant> grant) {
  add(CommandEntry{std::move(name), Runs::ui, std::move(grant), {}, {}, std::nullopt});
}

const CommandEntry* CommandRegistry::find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<const CommandEntry*> CommandRegistry::entries() const {
  std::vector<const CommandEntry*> all;
  all.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) all.push_back(&entry);
  return all;
}

Result<PermissionAuthority> grant_commands(const CommandRegistry& commands, const AppConfig& config) {
  if (!commands.duplicates().empty()) return fail("command " + commands.duplicates().front() + " is registered twice");

  std::set<std::string, std::less<>> windows;
  for (const auto& w : config.windows) windows.insert(w.label);

  std::map<std::string, std::vector<std::string>, std::less<>> grants;
  for (const CommandEntry* entry : commands.entries()) {
    auto configured = config.command_grants.find(entry->name);
    if (entry->grant && configured != config.command_grants.end())
      return fail("command " + entry->name + " is granted twice: by its registry entry and by the configuration");
    if (!entry->grant && configured == config.command_grants.end())
      return fail("command " + entry->name + " has no grant");
    // The two checks above leave exactly one source, so configured is dereferenced only when it
    // was found.
    const auto& granted = entry->grant ? entry->grant->windows : configured->second;
    for (const auto& window : granted) {
      if (!windows.count(window))
        return fail("command " + entry->name + " is granted to " + window + ", which is not a window of the configuration");
    }
    // A command granted to no window gets no row, and PermissionAuthority::allows refuses a
    // command without one.
    if (!granted.empty()) grants[entry->name] = granted;
  }
  // The loop above starts from the registered commands, so a configured name that matches none of
  // them, such as a misspelt one, shows up only in this reverse pass.
  for (const auto& [name, granted] : config.command_grants) {
    if (!commands.find(name)) return fail("the configuration grants " + name + ", which no service registers");
  }
  return PermissionAuthority(std::move(grants));
}

}  // namespace yx::platform
