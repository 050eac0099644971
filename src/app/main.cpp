// The process entry: assembles the application (app/assembly.h), builds the configuration on a
// thread of its own, and runs the event loop on the main thread until the process exits.
#include <pthread.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "app/assembly.h"
#include "config/app_config.h"
#include "platform/startup_marks.h"
#include "platform/web_renderer.h"
#ifdef YX_E2E_SERVICES
#include "app/e2e_services.h"
#endif
#ifdef YX_UPDATE_TEST
#include "app/update_test_feed.h"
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
#ifdef YX_TEST_FAILING_CONFIG
  // Test builds only: a configuration that does not parse, to exercise the failure path.
  Result<platform::AppContext> context = fail("the package version is not a semantic version");
#else
  Result<platform::AppContext> context = config::generate_context(*job->assets);
#endif
  if (context)
    job->context = std::move(*context);
  else
    std::fprintf(stderr, "configuration builder failed: %s\n", context.error().c_str());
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
#ifdef YX_E2E_SERVICES
  // Test builds only: speech models from a loopback host, with a generated model's size and digest.
  auto* program = new shell::Program(app::test_model_source(), app::test_model_catalogue());
#else
  auto* program = new shell::Program;  // kept until the process ends
#endif
  platform::Builder builder = app::assemble(*program);
#ifdef YX_E2E_SERVICES
  // Test builds only: the loopback stand-ins of the internet services.
  app::use_test_services(builder);
#endif

  platform::AppContext context = build_context();
#ifdef YX_UPDATE_TEST
  // Test builds only: a loopback update feed and the key its packages are signed with.
  app::use_test_update_feed(context);
#endif
  auto app = std::move(builder).build(std::move(context));
  if (!app) fatal("error while running the application: " + app.error());
  (*app).release()->run();
}

}  // namespace

int main(int, char**) {
  // Everything the process makes is the user's alone, whatever mask it was started with: the web
  // view's processes inherit the mask, and WebKit and SQLite create their storage (local storage
  // with the account's sign-in, caches, journals) with the modes it leaves. Before any thread or
  // process exists.
  ::umask(077);
  yx::platform::mark_startup(yx::platform::StartupMark::libraries_loaded);
  yx::platform::use_shared_memory_web_rendering();  // before any other thread or the web context exists
  try {
    run();
  } catch (const std::exception& e) {
    fatal(std::string("fatal error on the main thread: ") + e.what());
  } catch (...) {
    fatal("fatal error on the main thread");
  }
}
