#include "backup/backup_commands.h"

#include <chrono>

#include "backup/database_backup.h"
#include "platform/reply.h"

namespace yx::backup {

using platform::AppHandle;
using platform::CommandCall;
using platform::granted_to;
using platform::Reply;
using platform::Runs;

void add_backup_commands(platform::CommandRegistry& commands, os::FileOps& files) {
  commands.add(
      "backup_database", Runs::ui, granted_to("main"),
      [&files](AppHandle& app, std::uint32_t target_version) { return backup_database(app, files, target_version); },
      [](CommandCall& call, const auto& body) -> Reply {
        YX_ARG(version, call.args.u32("targetVersion"));
        return platform::encode_reply(body(call.app, *version), platform::optional_string_json);
      });
  commands.add(
      "backup_database_labeled", Runs::ui, granted_to("main"),
      [&files](AppHandle& app, const std::string& label) {
        return backup_database_labeled(app, files, std::chrono::system_clock::now(), label);
      },
      [](CommandCall& call, const auto& body) -> Reply {
        YX_ARG(label, call.args.text("label"));
        return platform::encode_reply(body(call.app, *label), platform::optional_string_json);
      });
}

}  // namespace yx::backup
