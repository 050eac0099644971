#include "app/assembly.h"

#include "platform/plugins/global_shortcut/global_shortcut_plugin.h"
#include "platform/plugins/notification_plugin.h"
#include "platform/plugins/services.h"
#include "platform/plugins/single_instance.h"
#include "platform/plugins/sql_plugin.h"
#include "platform/plugins/updater/updater_plugin.h"
#include "shell/setup.h"

namespace yx::app {

platform::Builder assemble(shell::Program& program) {
  platform::Builder builder;
  auto instance = platform::single_instance_plugin(shell::on_second_instance);
  auto* single_instance = instance.get();  // owned by the application, which lives until the process ends
  // A page writes a text file only where the user chose to save one.
  auto saved = std::make_shared<platform::SaveGrants>();
  builder.plugin(std::move(instance))
      .plugin(platform::global_shortcut_plugin())
      .plugin(platform::dialog_plugin(saved))
      .plugin(platform::fs_plugin(saved))
      .plugin(platform::updater_plugin())
      .plugin(platform::process_plugin([single_instance] { single_instance->release_instance(); }))
      .plugin(platform::sql_plugin())
      .plugin(platform::notification_plugin())
      // Launch at login is the shell's autostart commands; the service has no page commands.
      .plugin(platform::service_without_commands("autostart"))
      .setup(shell::setup_shell)
      .commands([&program](platform::CommandRegistry& commands) { program.add_commands(commands); });
  return builder;
}

}  // namespace yx::app
