#include "platform/plugins/services.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "os/file_ops.h"
#include "os/os_error.h"
#include "platform/reply.h"

namespace yx::platform {

namespace {

class Named final : public Plugin {
 public:
  Named(std::string name, std::initializer_list<std::string_view> commands)
      : name_(std::move(name)), commands_(commands.begin(), commands.end()) {}
  std::string_view name() const override { return name_; }
  void register_commands(CommandRegistry& commands) override {
    for (const auto& command : commands_) commands.reserve(plugin_command(name_, command));
  }

 private:
  std::string name_;
  std::vector<std::string> commands_;
};

class Process final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }
  void register_commands(CommandRegistry& commands) override {
    commands.add(CommandEntry{plugin_command(name(), "restart"), Runs::ui, std::nullopt, restart, {}, std::nullopt});
  }

 private:
  static std::optional<Reply> restart(CommandCall&) {
    std::fflush(stdout);
    std::fflush(stderr);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    ::execv(exe, argv);
    return Reply(os::last_os_failure());
  }
};

class Fs final : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }
  void register_commands(CommandRegistry& commands) override {
    commands.add(
        CommandEntry{plugin_command(name(), "write_text_file"), Runs::ui, std::nullopt, write_text_file, {}, std::nullopt});
  }

 private:
  static std::optional<Reply> write_text_file(CommandCall& call) {
    auto path_value = call.args.is_object() ? *call.args.value("path") : nullptr;
    auto data_value = call.args.is_object() ? *call.args.value("data") : nullptr;
    if (!path_value || !path_value->is_string() || !data_value || !data_value->is_string())
      return Reply(fail("expected a path and a text"));
    const std::string path = path_value->get<std::string>();
    const std::string data = data_value->get<std::string>();
    if (path.empty() || path.front() != '/') return Reply(fail("the path must be absolute"));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Reply(os::last_os_failure());
    Status written = os::write_all(fd, std::as_bytes(std::span(data)));
    (void)os::close_file(fd);
    if (!written) return Reply(std::move(written).take_failure());
    return Reply(null_json());
  }
};

}  // namespace

std::unique_ptr<Plugin> service_without_commands(std::string name, std::initializer_list<std::string_view> commands) {
  return std::make_unique<Named>(std::move(name), commands);
}
std::unique_ptr<Plugin> process_plugin() { return std::make_unique<Process>(); }
std::unique_ptr<Plugin> fs_plugin() { return std::make_unique<Fs>(); }

}  // namespace yx::platform
