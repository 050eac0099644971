// Launch at login as an XDG autostart entry, in a throwaway XDG_CONFIG_HOME.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/linux/desktop_entry.h"
#include "shell/shell_commands.h"
#include "support/temp_dir.h"

namespace yx::shell {
namespace {

namespace fs = std::filesystem;

// What a desktop reads from an Exec value: string-value unescaping, then the quoting rules, then
// field codes (%% -> %).
std::vector<std::string> exec_argv(const std::string& desktop_text) {
  // Each step undoes one layer of the writer's quoting, in reverse order; swapping them would
  // misread backslashes and percent signs.
  GKeyFile* file = g_key_file_new();
  EXPECT_TRUE(g_key_file_load_from_data(file, desktop_text.c_str(), desktop_text.size(), G_KEY_FILE_NONE, nullptr));
  gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(file);
  EXPECT_NE(exec, nullptr);
  gint argc = 0;
  gchar** argv = nullptr;
  EXPECT_TRUE(g_shell_parse_argv(exec, &argc, &argv, nullptr)) << exec;
  g_free(exec);
  std::vector<std::string> out;
  for (gint i = 0; i < argc; ++i) {
    // The first `%` of a pair is kept and the second skipped, so `100%%` gives `100%` and `%%%%`
    // gives `%%`. A single `%` stays as it is.
    std::string arg = argv[i], unfielded;
    for (std::size_t j = 0; j < arg.size(); ++j) {
      unfielded += arg[j];
      if (arg[j] == '%' && j + 1 < arg.size() && arg[j + 1] == '%') ++j;
    }
    out.push_back(unfielded);
  }
  g_strfreev(argv);
  return out;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LaunchAtLogin : public ::testing::Test {
 protected:
  // Declared first because the two paths below are initialised from it.
  test::TempDir home{"yx-autostart"};
  fs::path config = home.path();
  fs::path entry = config / "autostart" / "app.yoxel.vorlane.desktop";

  // The final 1 overwrites a value that is already set, so the user's real configuration directory
  // is not touched.
  void SetUp() override { setenv("XDG_CONFIG_HOME", config.c_str(), 1); }
};

TEST_F(LaunchAtLogin, EnableDisableAndQuery) {
  // With no entry on disk the query succeeds and says off, whereas disabling in the same state,
  // just below, is an error.
  EXPECT_FALSE(*autostart_is_enabled());

  auto off = autostart_disable();
  ASSERT_FALSE(off.ok());
  EXPECT_EQ(off.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(entry));

  ASSERT_TRUE(autostart_enable().ok());
  EXPECT_TRUE(*autostart_is_enabled());
  std::string text = read_file(entry);
  EXPECT_NE(text.find("\nName=Yoxel\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos) << text;
  // The entry has to start the running program, which here is the test binary. readlink adds no
  // terminating zero, so the string is built from the returned length.
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self);
  ASSERT_GT(n, 0);
  EXPECT_EQ(exec_argv(text), std::vector<std::string>{std::string(self, n)});
  // No temporary file left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

  ASSERT_TRUE(autostart_enable().ok());  // again: replaced, still on
  EXPECT_TRUE(*autostart_is_enabled());

  ASSERT_TRUE(autostart_disable().ok());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(*autostart_is_enabled());
}

TEST_F(LaunchAtLogin, AnEntrySwitchedOffByTheDesktopReadsAsOff) {
  // Without either key an entry counts as on. `Hidden` in another group has no effect, and blanks
  // around `=` and CRLF line ends are accepted.
  const std::pair<const char*, bool> cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=/x\n", true},
      {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=/x\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=/x\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nExec=/x\n[Desktop Action quit]\nHidden=true\n", true},
      {"# comment\n[Desktop Entry]\r\nX-GNOME-Autostart-enabled = false\r\n", false},
  };
  fs::create_directories(entry.parent_path());
  for (const auto& [text, on] : cases) {
    SCOPED_TRACE(text);
    // The temporary stream truncates the old entry and closes at the end of the statement, so the
    // text is on disk before the query reads it.
    std::ofstream(entry) << text;
    EXPECT_EQ(*autostart_is_enabled(), on);
  }
  // Enabling rewrites an entry that was switched off.
  ASSERT_TRUE(autostart_enable().ok());
  EXPECT_TRUE(*autostart_is_enabled());
}

TEST(DesktopExec, AnyPathSurvivesTheQuoting) {
  // The paths aim at different layers: newline and tab need string escapes, `$`, backquote, `"`
  // and backslash need quoting, and `%f` would be a field code if its percent sign were not
  // doubled.
  for (std::string path : {"/opt/Yoxel/yoxel", "/home/a b/My Apps/yoxel", "/tmp/$HOME/`x`/\"q\"/back\\slash",
                           "/tmp/100%/%f/%%", "/tmp/new\nline\ttab", "/tmp/it's;&|<>*?#~()"}) {
    SCOPED_TRACE(path);
    std::string text = os::autostart_desktop_entry("Yoxel", path);
    // Comparing with a one-element list also shows that a path with blanks was not split into
    // several arguments.
    EXPECT_EQ(exec_argv(text), std::vector<std::string>{path});
  }
}

}  // namespace
}  // namespace yx::shell
