// The program's command table as start-up builds it: every command of the platform, the plug-in
// services and the program is granted exactly once, every grant names a registered command and a
// configured window, and no name is registered twice. (A fault here would stop the program at
// start-up with the same text.)
#include <gtest/gtest.h>

#include "app/assembly.h"
#include "config/app_config.h"

namespace yx::app {
namespace {

TEST(StartUp, TheCommandTableIsGrantedAsTheConfigurationSays) {
  auto* program = new shell::Program;  // kept, as the running program keeps it
  platform::Builder builder = assemble(*program);
  auto context = config::generate_context(platform::embedded_asset_table());
  ASSERT_TRUE(context.ok()) << context.error();
  auto checked = builder.check_commands(context->config);
  EXPECT_TRUE(checked.ok()) << checked.error();
}

}  // namespace
}  // namespace yx::app
