#include "backup/backup_commands.h"

#include <chrono>

#include "backup/database_backup.h"
#include "platform/database_files.h"
#include "platform/reply.h"

namespace yx::backup {

using platform::AppHandle;
using platform::CommandCall;
using platform::granted_to;
using platform::Reply;
using platform::Runs;

namespace {

using BackupAnswer = Result<std::optional<std::string>>;

// Runs a backup on the SQL service's thread, queued behind the statements the page sent before
// it, and answers from there; where no SQL service runs, at once.
std::optional<Reply> run_backup(CommandCall& call, std::function<BackupAnswer()> backup) {
  platform::DatabaseFiles* service = call.app.database_files();
  if (!service) return platform::encode_reply(backup(), platform::optional_string_json);
  service->run_in_order([responder = call.responder, backup = std::move(backup)] {
    Reply reply = fail(std::string(platform::kNoAnswer));
    try {
      reply = platform::encode_reply(backup(), platform::optional_string_json);
    } catch (...) {
      // Answered below as a command that ended without an answer.
    }
    platform::answer(*responder, reply);
  });
  return platform::kAnsweredLater;
}

}  // namespace

void add_backup_commands(platform::CommandRegistry& commands, os::FileOps& files) {
  commands.add(
      "backup_database", Runs::ui, granted_to("main"),
      [&files](AppHandle& app, std::uint32_t target_version) { return backup_database(app, files, target_version); },
      [](CommandCall& call, const auto& body) -> std::optional<Reply> {
        YX_ARG(version, call.args.u32("targetVersion"));
        return run_backup(call, [&app = call.app, &body, version = *version] { return body(app, version); });
      });
  commands.add(
      "backup_database_labeled", Runs::ui, granted_to("main"),
      [&files](AppHandle& app, const std::string& label) {
        return backup_database_labeled(app, files, std::chrono::system_clock::now(), label);
      },
      [](CommandCall& call, const auto& body) -> std::optional<Reply> {
        YX_ARG(label, call.args.text("label"));
        return run_backup(call, [&app = call.app, &body, label = std::move(*label)] { return body(app, label); });
      });
}

}  // namespace yx::backup
