// The single-instance service: the first process of a user session owns the program's name; a
// second launch hands its arguments and working folder to the first and ends with exit code 0
// before any window exists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugin.h"

namespace yx::platform {

// Called on the first instance's UI thread with a second launch's arguments and working folder.
using SecondInstanceFn = std::function<void(Application&, std::vector<std::string> args, std::string cwd)>;

// The name is owned on the session bus (GApplication). When no session bus can be reached, a lock
// file and a socket in the user's private run-time folder take its place, so a missing bus never
// turns every launch into a first instance.
std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceFn on_second_instance);

}  // namespace yx::platform
