// The process entry: assembles the application from the platform's services, the program's setup
// step and command handler, builds the configuration on a thread of its own, and runs the event
// loop on the main thread until the process exits.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "config/app_config.h"
#include "platform/application.h"
#include "platform/plugins/notification_plugin.h"
#include "platform/plugins/services.h"
#include "platform/plugins/single_instance.h"
#include "shell/app_commands.h"
#include "shell/setup.h"
#ifdef YX_E2E_SERVICES
#include "app/e2e_services.h"
#endif

namespace {

using namespace yx;

[[noreturn]] void fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

// The configuration thread's body: builds the context once from the asset table it was handed.
struct ContextJob {
  const platform::AssetTable* assets;
  std::optional<platform::AppContext> context;
};

void* run_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
#ifdef YX_TEST_FAILING_CONFIG
    // Test builds only: a configuration that does not parse, to exercise the failure path.
    throw std::runtime_error("the package version is not a semantic version");
#endif
    job->context = config::generate_context(*job->assets);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "configuration builder failed: %s\n", e.what());
  }
  return nullptr;
}

platform::AppContext build_context() {
  ContextJob job{&platform::embedded_asset_table(), std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  if (pthread_create(&thread, &attr, run_context_thread, &job) != 0) fatal("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_setname_np(thread, "yx-gen-config");
  pthread_join(thread, nullptr);
  if (!job.context) fatal("failed to create the generated configuration of the application");
  return std::move(*job.context);
}

[[noreturn]] void run() {
  platform::Builder builder;
  builder.plugin(platform::single_instance_plugin(shell::on_second_instance))
      .plugin(platform::service_without_commands("global-shortcut"))
      .plugin(platform::service_without_commands("dialog"))
      .plugin(platform::fs_plugin())
      .plugin(platform::service_without_commands("updater"))
      .plugin(platform::process_plugin())
      .plugin(shell::sql_plugin())
      .plugin(platform::notification_plugin())
      .plugin(shell::autostart_plugin())
      .setup(shell::setup_shell)
      .invoke_handler(shell::command_handler());
#ifdef YX_E2E_SERVICES
  // Test builds only: the loopback stand-ins of the internet services.
  app::use_test_services(builder);
#endif

  platform::AppContext context = build_context();
  auto app = std::move(builder).build(std::move(context));
  if (!app) fatal("error while running the application: " + app.error());
  (*app).release()->run();
}

}  // namespace

int main(int, char**) {
  try {
    run();
  } catch (const std::exception& e) {
    fatal(std::string("fatal error on the main thread: ") + e.what());
  } catch (...) {
    fatal("fatal error on the main thread");
  }
}
