#include "app/assembly.h"

#include "platform/plugins/global_shortcut/global_shortcut_plugin.h"
#include "platform/plugins/notification_plugin.h"
#include "platform/plugins/services.h"
#include "platform/plugins/single_instance.h"
#include "platform/plugins/sql_plugin.h"
#include "shell/setup.h"

namespace yx::app {

platform::Builder assemble(shell::Program& program) {
  platform::Builder builder;
  builder.plugin(platform::single_instance_plugin(shell::on_second_instance))
      .plugin(platform::global_shortcut_plugin())
      .plugin(platform::service_without_commands("dialog", {"save"}))
      .plugin(platform::fs_plugin())
      .plugin(platform::service_without_commands("updater", {"check", "download", "install", "download_and_install"}))
      .plugin(platform::process_plugin())
      .plugin(platform::sql_plugin())
      .plugin(platform::notification_plugin())
      // Launch at login is the shell's autostart commands; the service has no page commands.
      .plugin(platform::service_without_commands("autostart"))
      .setup(shell::setup_shell)
      .commands([&program](platform::CommandRegistry& commands) { program.add_commands(commands); });
  return builder;
}

}  // namespace yx::app
