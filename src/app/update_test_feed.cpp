/*
 * Each variable that is set and not empty replaces one updater setting in the finished context, so
 * this must run after generate_context and before the application is built.
 */
#include "app/update_test_feed.h"

#include <cstdlib>

namespace yx::app {

void use_test_update_feed(platform::AppContext& context) {
  auto& updater = context.config.plugins["updater"];
  if (const char* endpoint = std::getenv("YX_TEST_UPDATE_ENDPOINT"); endpoint && *endpoint)
    updater["endpoints"] = {endpoint};
  if (const char* key = std::getenv("YX_TEST_UPDATE_PUBKEY"); key && *key) updater["pubkey"] = key;
  if (const char* ca = std::getenv("YX_TEST_UPDATE_CA"); ca && *ca) updater["certificateFile"] = ca;
}

}  // namespace yx::app
