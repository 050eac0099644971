// Title-bar colours on a real GtkWindow (private X display), read back from GTK's computed style.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cmath>

#include "shell/shell_commands.h"
#include "support/fake_app.h"
#include "support/recording_responder.h"

namespace yx::shell {
namespace {

// Calls set_titlebar_colors on a live GtkWindow and compares the colours GTK then computes for the
// header bar and its title label with the ones asked for. The fixture builds a fresh window for
// each test and registers it in the fake application under "main", the label the call looks it up
// by. The colour checks follow one path: set the colours, show the window, let GTK work off its
// pending events with settle(), then read the style back as 8-bit channels.
struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

// GTK holds each channel as a double from 0 to 1, so 0x20 is about 0.12549. Rounding brings
// 0.12549 * 255 back to 32, where a plain cast could cut a 31.999 down to 31.
Rgb rgb(const GdkRGBA& c) {
  return {static_cast<int>(std::lround(c.red * 255)), static_cast<int>(std::lround(c.green * 255)),
          static_cast<int>(std::lround(c.blue * 255))};
}

Rgb background_of(GtkWidget* w) {
  GtkStyleContext* ctx = gtk_widget_get_style_context(w);
  GdkRGBA* c = nullptr;
  // This getter hands back a newly allocated GdkRGBA, which the caller must free once its channels
  // are copied out.
  gtk_style_context_get(ctx, gtk_style_context_get_state(ctx), GTK_STYLE_PROPERTY_BACKGROUND_COLOR, &c, nullptr);
  Rgb out = rgb(*c);
  gdk_rgba_free(c);
  return out;
}

Rgb text_of(GtkWidget* w) {
  GtkStyleContext* ctx = gtk_widget_get_style_context(w);
  GdkRGBA c;
  gtk_style_context_get_color(ctx, gtk_style_context_get_state(ctx), &c);
  return rgb(c);
}

// The label showing `text` somewhere inside `w`, internal children (the header bar's title) included.
GtkWidget* find_label(GtkWidget* w, const char* text) {
  if (GTK_IS_LABEL(w) && g_strcmp0(gtk_label_get_text(GTK_LABEL(w)), text) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  struct Search {
    const char* text;
    GtkWidget* found = nullptr;
  } search{text};
  gtk_container_forall(
      GTK_CONTAINER(w),
      [](GtkWidget* child, gpointer data) {
        auto* s = static_cast<Search*>(data);
        if (!s->found) s->found = find_label(child, s->text);
      },
      &search);
  return search.found;
}

void settle() {
  // Stops after 50 iterations even if events keep coming, so a running animation cannot hold the
  // test; FALSE keeps an iteration from blocking when nothing is ready.
  for (int i = 0; i < 50 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

class Titlebar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  test::FakeApp app;
  GtkWidget* window = nullptr;

  void SetUp() override {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Yoxel");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    app.windows["main"] = reinterpret_cast<os::NativeWindow*>(window);
  }
  void TearDown() override { gtk_widget_destroy(window); }
};

TEST_F(Titlebar, ColoursReachTheHeaderBarAndItsTitle) {
  ASSERT_TRUE(set_titlebar_colors(app, "main", 0x202020, 0xF0F0F0).ok());
  GtkWidget* bar = gtk_window_get_titlebar(GTK_WINDOW(window));
  ASSERT_TRUE(bar && GTK_IS_HEADER_BAR(bar));
  gtk_widget_show_all(window);
  settle();

  // All three bytes are equal here, so these checks cannot tell which end of the value is red. The
  // later call with 0x0000FF can: its low byte is the red channel, giving rgb(255,0,0).
  EXPECT_EQ(background_of(bar), (Rgb{0x20, 0x20, 0x20}));
  EXPECT_EQ(text_of(bar), (Rgb{0xF0, 0xF0, 0xF0}));
  GtkWidget* title = find_label(bar, "Yoxel");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(text_of(title), (Rgb{0xF0, 0xF0, 0xF0}));

  // Later calls replace the colours on the shown window; the values are 0x00BBGGRR.
  ASSERT_TRUE(set_titlebar_colors(app, "main", 0x0000FF, 0x00FF00).ok());
  settle();
  EXPECT_EQ(background_of(bar), (Rgb{0xFF, 0x00, 0x00}));
  EXPECT_EQ(text_of(title), (Rgb{0x00, 0xFF, 0x00}));

  // The default value hands that colour back to the theme.
  ASSERT_TRUE(set_titlebar_colors(app, "main", 0xFFFFFFFF, 0x00FF00).ok());
  settle();
  EXPECT_NE(background_of(bar), (Rgb{0xFF, 0x00, 0x00}));
  EXPECT_EQ(text_of(title), (Rgb{0x00, 0xFF, 0x00}));
}

TEST_F(Titlebar, ColouringDoesNotLeakToOtherWindows) {
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* other_bar = gtk_header_bar_new();
  gtk_window_set_titlebar(GTK_WINDOW(other), other_bar);
  gtk_widget_show_all(other);
  settle();
  // Taken before the call, so the check holds for any theme's own colour.
  Rgb before = background_of(other_bar);

  ASSERT_TRUE(set_titlebar_colors(app, "main", 0x0000FF, 0x00FF00).ok());
  gtk_widget_show_all(window);
  settle();
  EXPECT_EQ(background_of(other_bar), before);
  gtk_widget_destroy(other);
}

TEST_F(Titlebar, FailuresAreTexts) {
  // Only "main" is in the window table, so the lookup of "panel" yields null.
  EXPECT_EQ(set_titlebar_colors(app, "panel", 1, 2).error(), "window not found");

  // A window already shown with the window manager's own title bar cannot switch to a coloured one.
  gtk_widget_show_all(window);
  settle();
  auto shown = set_titlebar_colors(app, "main", 0x202020, 0xF0F0F0);
  ASSERT_FALSE(shown.ok());
  EXPECT_EQ(shown.error(), "the window has no client-side title bar");
  EXPECT_EQ(gtk_window_get_titlebar(GTK_WINDOW(window)), nullptr);
}

}  // namespace
}  // namespace yx::shell
