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

// The service, and the one thing the process asks of it besides initialising.
class SingleInstancePlugin : public Plugin {
 public:
  // Gives the program's name up before the process replaces itself with a fresh start (a
  // restart): synchronously, so that the new start finds the name free and becomes the first
  // instance instead of handing itself to this dying one. Afterwards this process no longer hears
  // second launches. UI thread.
  virtual void release_instance() = 0;
};

// The name is owned on the session bus (GApplication). When no session bus can be reached, a lock
// file and a socket in the user's private run-time folder take its place, so a missing bus never
// turns every launch into a first instance.
std::unique_ptr<SingleInstancePlugin> single_instance_plugin(SecondInstanceFn on_second_instance);

}  // namespace yx::platform
