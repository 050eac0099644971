// The program's commands as the pages name them (web/shared/bridgeNames.ts) and as the program
// registers them: every command granted to a page is in the pages' table, and every name in the
// table is a command the program grants to a page. A command added on one side only, or renamed on
// one side, fails here instead of answering "Command X not found" or "not allowed" at run time.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/command_registry.h"
#include "shell/program.h"

namespace yx::shell {
namespace {

// The command names of the COMMANDS table (`key: "name",`).
std::set<std::string> names_in_table(const std::string& source) {
  std::smatch table;
  if (!std::regex_search(source, table, std::regex(R"re(export const COMMANDS = \{([^}]*)\})re"))) return {};
  std::set<std::string> names;
  const std::string body = table[1];
  const std::regex entry(R"re(:\s*"([a-z0-9_]+)")re");
  for (std::sregex_iterator it(body.begin(), body.end(), entry), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

std::set<std::string> names_granted_to_a_page() {
  static auto* program = new Program;  // kept, as the running program keeps it
  platform::CommandRegistry commands;
  program->add_commands(commands);
  std::set<std::string> names;
  for (const auto* entry : commands.entries())
    if (entry->grant && !entry->grant->windows.empty()) names.insert(entry->name);
  return names;
}

TEST(PageCommands, ThePagesTableNamesExactlyTheCommandsGrantedToAPage) {
  std::ifstream file(YX_BRIDGE_NAMES);
  ASSERT_TRUE(file) << YX_BRIDGE_NAMES;
  std::stringstream source;
  source << file.rdbuf();
  const auto table = names_in_table(source.str());
  ASSERT_FALSE(table.empty()) << "no COMMANDS table in " << YX_BRIDGE_NAMES;
  const auto granted = names_granted_to_a_page();

  for (const auto& name : granted) EXPECT_TRUE(table.count(name)) << name << " is granted to a page but not in the table";
  for (const auto& name : table) EXPECT_TRUE(granted.count(name)) << name << " is in the table but not granted to a page";
}

TEST(PageCommands, TheTableIsReadAsThePagesWriteIt) {
  // The reader above must see every entry of the table's form, and nothing outside it.
  EXPECT_EQ(names_in_table("const OTHER = { a: \"not_this\" };\n"
                           "export const COMMANDS = {\n  // a group\n  getApiKey: \"get_api_key\",\n"
                           "  panelHide: \"panel_hide\",\n} as const;\nconst LATER = { b: \"nor_this\" };"),
            (std::set<std::string>{"get_api_key", "panel_hide"}));
}

}  // namespace
}  // namespace yx::shell
