/*
 * Builds three small plug-ins: one that only reserves command names, one that restarts the
 * program, and one that writes text to a path the user picked. The restart handler uses the path
 * that initialize stored, so initialize has to succeed before that command runs. The write handler
 * spends a grant from a SaveGrants object it shares with whoever records the chosen paths. Both
 * handlers capture a raw `this`, so the plug-in must outlive the command entries it registers.
 */
#include "platform/plugins/services.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "os/file_ops.h"
#include "os/os_error.h"
#include "os/program_file.h"
#include "platform/reply.h"
#include "platform/service_args.h"

namespace yx::platform {

namespace {

class Named final : public Plugin {
 public:
  // The names arrive as views in a temporary list and are copied into strings of our own, because
  // registration happens after that list is gone.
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
  explicit Process(std::function<void()> release_instance) : release_instance_(std::move(release_instance)) {}
  std::string_view name() const override { return "process"; }

  Status initialize(Application&) override {
    auto executable = os::current_executable();
    if (!executable) return std::move(executable).take_failure();
    executable_ = std::move(*executable);
    return {};
  }

  void register_commands(CommandRegistry& commands) override {
    // restart_program returns only when the start failed, so a reply from this handler is always
    // that failure; on success the process image is already replaced.
    commands.add(CommandEntry{plugin_command(name(), "restart"), Runs::ui, std::nullopt,
                              [this](CommandCall&) -> std::optional<Reply> {
                                return Reply(restart_program(executable_, release_instance_));
                              },
                              {}, std::nullopt});
  }

 private:
  std::function<void()> release_instance_;
  std::filesystem::path executable_;
};

class Fs final : public Plugin {
 public:
  explicit Fs(std::shared_ptr<SaveGrants> grants) : grants_(std::move(grants)) {}
  std::string_view name() const override { return "fs"; }
  void register_commands(CommandRegistry& commands) override {
    commands.add(CommandEntry{plugin_command(name(), "write_text_file"), Runs::ui, std::nullopt,
                              [this](CommandCall& call) { return write_text_file(call); }, {}, std::nullopt});
  }

 private:
  std::optional<Reply> write_text_file(CommandCall& call) {
    YX_ARG(text, text_to_save(call.args));
    // The grant is spent before the file is opened, so a failed open or write uses it up too and
    // the user has to choose the path again.
    if (!grants_->take(text->path)) return Reply(fail(std::string(kPathNotChosen)));
    // The mode counts only when the file is created; an existing file keeps its own. O_CLOEXEC
    // keeps the descriptor out of a program started by restart_program.
    int fd = ::open(text->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Reply(os::last_os_failure());
    // The close runs before either result is looked at, so a failed write does not leak the
    // descriptor. The write's error is reported first, as it came first.
    Status written = os::write_all(fd, std::as_bytes(std::span(text->data)));
    Status closed = os::close_file(fd);
    if (!written) return Reply(std::move(written).take_failure());
    if (!closed) return Reply(std::move(closed).take_failure());
    return Reply(null_json());
  }

  std::shared_ptr<SaveGrants> grants_;
};

}  // namespace

std::unique_ptr<Plugin> service_without_commands(std::string name, std::initializer_list<std::string_view> commands) {
  return std::make_unique<Named>(std::move(name), commands);
}
Failure restart_program(const std::filesystem::path& executable, const std::function<void()>& release_instance) {
  if (release_instance) release_instance();
  // execv throws away this process's memory, including stdio buffers, so unflushed output would be
  // lost.
  std::fflush(stdout);
  std::fflush(stderr);
  // argv needs writable, NUL-terminated strings, hence the local copy; the path itself serves as
  // argv[0].
  std::string path = executable.string();
  char* argv[] = {path.data(), nullptr};
  ::execv(path.c_str(), argv);
  return os::last_os_failure();
}

std::unique_ptr<Plugin> process_plugin(std::function<void()> release_instance) {
  return std::make_unique<Process>(std::move(release_instance));
}
std::unique_ptr<Plugin> fs_plugin(std::shared_ptr<SaveGrants> grants) { return std::make_unique<Fs>(std::move(grants)); }

}  // namespace yx::platform
