#include "platform/plugins/services.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "os/os_error.h"

namespace yx::platform {

namespace {

class Named final : public Plugin {
 public:
  explicit Named(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }

 private:
  std::string name_;
};

class Process final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }
  bool handle(std::string_view command, CommandRequest& request) override {
    if (command != "restart") return false;
    std::fflush(stdout);
    std::fflush(stderr);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    ::execv(exe, argv);
    request.responder->reject(os::last_os_error_text());
    return true;
  }
};

class Fs final : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }
  bool handle(std::string_view command, CommandRequest& request) override {
    if (command != "write_text_file") return false;
    auto args = nlohmann::json::parse(request.payload.json, nullptr, false);
    if (request.payload.is_bytes || !args.is_object() || !args["path"].is_string() || !args["data"].is_string()) {
      request.responder->reject("expected a path and a text");
      return true;
    }
    const std::string path = args["path"].get<std::string>();
    const std::string data = args["data"].get<std::string>();
    if (path.empty() || path.front() != '/') {
      request.responder->reject("the path must be absolute");
      return true;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      request.responder->reject(os::last_os_error_text());
      return true;
    }
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
      ssize_t n = ::write(fd, p, left);
      if (n < 0) {
        std::string error = os::last_os_error_text();
        ::close(fd);
        request.responder->reject(error);
        return true;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    request.responder->resolve("null");
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> service_without_commands(std::string name) { return std::make_unique<Named>(std::move(name)); }
std::unique_ptr<Plugin> process_plugin() { return std::make_unique<Process>(); }
std::unique_ptr<Plugin> fs_plugin() { return std::make_unique<Fs>(); }

}  // namespace yx::platform
