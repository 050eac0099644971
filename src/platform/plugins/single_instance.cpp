/*
 * Makes one process the owner of the program's identifier and passes the arguments of later
 * launches to it. initialize first registers a GApplication; without a session bus connection it
 * falls back to a lock file and a Unix socket. On both routes a second launch delivers its command
 * line and exits inside initialize, so initialize returns only in the first instance or with a
 * failure. Deliveries end in on_second_, through on_command_line on the bus or on_incoming on the
 * socket. Both callbacks hold a raw `this`, so the object must live as long as they can fire.
 */
#include "platform/plugins/single_instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "os/os_error.h"
#include "platform/application.h"
#include "platform/paths.h"

namespace yx::platform {

namespace {

// Gives an empty string when the folder cannot be read, for instance because it was deleted; the
// receiver then sees an empty cwd.
std::string current_dir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Arguments travel as NUL-separated fields: the working folder first, then each argument.
std::string encode(const std::vector<std::string>& args, const std::string& cwd) {
  // A NUL goes before each argument and none after the last: folder "/tmp" with "app" and "-v"
  // gives "/tmp\0app\0-v", which split_nul turns back into exactly three fields.
  std::string out = cwd;
  for (const auto& a : args) {
    out += '\0';
    out += a;
  }
  return out;
}

// Empty fields are kept, so empty arguments survive: "a\0\0b" gives "a", "" and "b". Empty input
// gives one empty field, not an empty list.
std::vector<std::string> split_nul(const std::string& data) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Runs one step past the last byte so that the final field, which has no NUL after it, is stored
  // too.
  for (std::size_t i = 0; i <= data.size(); ++i) {
    if (i == data.size() || data[i] == '\0') {
      parts.emplace_back(data.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Reads the arguments back from the kernel, so nobody has to pass argv in. The program's own name
// is the first entry; the list is empty if the file cannot be opened.
std::vector<std::string> process_args() {
  std::vector<std::string> args;
  FILE* f = std::fopen("/proc/self/cmdline", "rb");
  if (!f) return args;
  std::string data;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  std::fclose(f);
  // The kernel ends every argument with a NUL, and split_nul would read the last one as an extra
  // empty argument. Only one is removed: "app\0\0" becomes "app\0", so a genuine empty last
  // argument stays.
  if (!data.empty() && data.back() == '\0') data.pop_back();
  args = split_nul(data);
  return args;
}

class SingleInstance final : public SingleInstancePlugin {
 public:
  explicit SingleInstance(SecondInstanceFn fn) : on_second_(std::move(fn)) {}

  std::string_view name() const override { return "single-instance"; }

  Status initialize(Application& app) override {
    app_ = &app;
    const std::string& id = app.context().package.identifier;
    // With this flag, g_application_run in a second process sends its command line to the first,
    // where the "command-line" signal fires.
    gapp_ = g_application_new(id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(gapp_, "command-line", G_CALLBACK(on_command_line), this);
    GError* error = nullptr;
    bool registered = g_application_register(gapp_, nullptr, &error);
    if (error) g_error_free(error);
    // GApplication also registers successfully without a bus and then takes every process for the
    // first instance, so the connection has to be checked as well. A failed registration takes the
    // fallback too.
    if (registered && g_application_get_dbus_connection(gapp_)) {
      if (!g_application_get_is_remote(gapp_)) return {};
      // A second launch: hand the command line to the first instance, which answers at once.
      auto args = process_args();
      // The pointers lead into the strings of `args`, which must stay unchanged until
      // g_application_run returns. The closing null is not part of the count.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      g_application_run(gapp_, static_cast<int>(args.size()), argv.data());
      // _exit runs no destructors or exit handlers and flushes no stdio buffers, so stdout is
      // flushed by hand.
      std::fflush(stdout);
      _exit(0);
    }
    // No session bus: the lock file decides.
    g_clear_object(&gapp_);
    return lock_fallback(id);
  }

  void release_instance() override {
    // gapp_ is null on the fallback route, so the bus call is skipped there.
    if (GDBusConnection* bus = gapp_ ? g_application_get_dbus_connection(gapp_) : nullptr) {
      // The bus answers once the name is free; GApplication itself has no call that gives it up.
      GError* error = nullptr;
      // Blocks the UI thread for at most 5000 ms. An error is only logged, so the caller's restart
      // goes ahead regardless.
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
          g_variant_new("(s)", app_->context().package.identifier.c_str()), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
      if (reply) g_variant_unref(reply);
      if (error) {
        std::fprintf(stderr, "single instance: could not release the name: %s\n", error->message);
        g_error_free(error);
      }
    }
    // The socket service and the lock exist only on the fallback route.
    if (service_) {
      g_socket_service_stop(service_);
      g_socket_listener_close(G_SOCKET_LISTENER(service_));
    }
    // Closing the descriptor drops the flock. Swapping in -1 first keeps a second call from
    // closing a number that may by then belong to another file.
    if (lock_ >= 0) ::close(std::exchange(lock_, -1));
  }

 private:
  // Runs in the first instance. GLib hands over a copy of the arguments, which is freed here once
  // the strings are in the vector; the folder stays GLib's and may be null.
  static int on_command_line(GApplication*, GApplicationCommandLine* line, gpointer data) {
    auto* self = static_cast<SingleInstance*>(data);
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(line, &argc);
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(line);
    if (self->on_second_) self->on_second_(*self->app_, std::move(args), cwd ? cwd : "");
    return 0;
  }

  Status lock_fallback(const std::string& id) {
    auto dir = user_runtime_dir(id);
    if (!dir) return fail("no per-user folder for the instance lock: " + dir.error());
    std::string lock_path = (*dir / "instance.lock").string();
    std::string socket_path = (*dir / "instance.sock").string();
    // O_CLOEXEC matters for a restart: a descriptor inherited through exec would keep the lock
    // held. O_NOFOLLOW refuses a symbolic link in the file's place.
    int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return fail("could not open the instance lock: " + os::last_os_error_text());
    // LOCK_NB answers at once instead of waiting for the first instance to end. The kernel drops
    // the lock with its process, even after a crash, so a leftover file blocks nobody.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      // Another instance holds the lock: tell it, then end this one.
      notify_first(socket_path);
      _exit(0);
    }
    // This is the first instance; the lock stays held until the process ends or releases it.
    lock_ = lock;
    return listen_on(socket_path);
  }

  // Best effort: nothing is reported back, and the caller exits whether or not the message
  // arrived.
  static void notify_first(const std::string& socket_path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socket_path.size() >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      std::string msg = encode(process_args(), current_dir());
      const char* p = msg.data();
      std::size_t left = msg.size();
      // A write may take only part of the message, so the loop moves on by what was accepted. No
      // length is sent; closing the socket marks the end for on_incoming.
      while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
      }
    }
    ::close(fd);
  }

  Status listen_on(const std::string& socket_path) {
    GError* error = nullptr;
    ::unlink(socket_path.c_str());  // a stale socket of an earlier run; we hold the lock
    GSocketAddress* address = g_unix_socket_address_new(socket_path.c_str());
    service_ = g_socket_service_new();
    bool ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                            G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error);
    g_object_unref(address);
    if (!ok) {
      std::string text = error ? error->message : "unknown error";
      if (error) g_error_free(error);
      return fail("could not listen for second launches: " + text);
    }
    ::chmod(socket_path.c_str(), 0600);
    g_signal_connect(service_, "incoming", G_CALLBACK(on_incoming), this);
    g_socket_service_start(service_);
    return {};
  }

  static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* self = static_cast<SingleInstance*>(data);
    // Only a process of the same user can reach the socket (0700 folder); check the peer anyway.
    GCredentials* peer = g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr);
    // Missing credentials count as a different user, and the launch is dropped.
    bool same_user = peer && g_credentials_get_unix_user(peer, nullptr) == getuid();
    if (peer) g_object_unref(peer);
    if (!same_user) return TRUE;
    // A sender that never finishes must not hold the UI thread.
    g_socket_set_timeout(g_socket_connection_get_socket(connection), 2);
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    std::string data_read;
    char buf[4096];
    for (;;) {
      gssize n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr);
      // Stops at end of stream, on an error or timeout, or once more than 1048576 bytes are held.
      // The size is tested before appending, so the buffer can exceed that limit by at most one
      // 4096-byte chunk.
      if (n <= 0 || data_read.size() > (1u << 20)) break;
      data_read.append(buf, static_cast<std::size_t>(n));
    }
    auto parts = split_nul(data_read);
    std::string cwd = parts.empty() ? std::string() : parts.front();
    // The first field is the folder and the rest are arguments; with one field both iterators are
    // the end and the list is empty.
    std::vector<std::string> args(parts.size() > 1 ? parts.begin() + 1 : parts.end(), parts.end());
    if (self->on_second_) self->on_second_(*self->app_, std::move(args), std::move(cwd));
    return TRUE;
  }

  SecondInstanceFn on_second_;
  Application* app_ = nullptr;
  GApplication* gapp_ = nullptr;
  GSocketService* service_ = nullptr;
  int lock_ = -1;
};

}  // namespace

std::unique_ptr<SingleInstancePlugin> single_instance_plugin(SecondInstanceFn on_second_instance) {
  return std::make_unique<SingleInstance>(std::move(on_second_instance));
}

}  // namespace yx::platform
