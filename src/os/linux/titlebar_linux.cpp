// Title-bar colours on GTK: the window's client-side GtkHeaderBar coloured through a CSS provider.
//
// Each coloured header bar gets its own widget name and its own provider on the screen (a widget's
// own style context does not reach its children, and the title label must take the text colour).
// The provider is kept on the header bar and removed with it, or replaced by the next call.
#include "os/titlebar.h"

#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace yx::os {

namespace {

constexpr const char* kProviderKey = "yx-caption-provider";

std::string css_color(std::uint32_t bgr) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return buf;
}

void remove_provider(gpointer data) {
  auto* provider = static_cast<GtkStyleProvider*>(data);
  if (GdkScreen* screen = gdk_screen_get_default()) gtk_style_context_remove_provider_for_screen(screen, provider);
  g_object_unref(provider);
}

// A name no other widget has, so the rules below reach this header bar only.
const char* caption_name(GtkWidget* bar) {
  const char* name = gtk_widget_get_name(bar);
  if (g_str_has_prefix(name, "yx-caption-")) return name;
  static std::atomic<unsigned> next{1};
  std::string fresh = "yx-caption-" + std::to_string(next++);
  gtk_widget_set_name(bar, fresh.c_str());
  return gtk_widget_get_name(bar);
}

std::string caption_css(const std::string& id, std::uint32_t caption_bgr, std::uint32_t text_bgr) {
  std::string css;
  const std::string self = "#" + id + ", #" + id + ":backdrop";
  if (caption_bgr != kDefaultCaptionColor) {
    std::string c = css_color(caption_bgr);
    css += self + " { background-image: none; background-color: " + c + "; border-color: " + c +
           "; box-shadow: none; }\n";
  }
  if (text_bgr != kDefaultCaptionColor) {
    std::string c = css_color(text_bgr);
    css += self + ", #" + id + " *, #" + id + ":backdrop * { color: " + c + "; }\n";
  }
  return css;
}

}  // namespace

void install_caption_bar(os::NativeWindow* native) {
  GtkWindow* window = reinterpret_cast<GtkWindow*>(native);
  if (gtk_window_get_titlebar(window)) return;
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  if (const char* title = gtk_window_get_title(window)) gtk_header_bar_set_title(GTK_HEADER_BAR(bar), title);
  gtk_widget_show(bar);
  gtk_window_set_titlebar(window, bar);
}

Status set_titlebar_colors(os::NativeWindow* native, std::uint32_t caption_bgr, std::uint32_t text_bgr) {
  GtkWindow* window = reinterpret_cast<GtkWindow*>(native);
  GtkWidget* bar = gtk_window_get_titlebar(window);
  if (!bar) {
    // GTK can only switch a window to a client-side title bar before it is realized.
    if (gtk_widget_get_realized(GTK_WIDGET(window))) return fail("the window has no client-side title bar");
    install_caption_bar(native);
    bar = gtk_window_get_titlebar(window);
  }
  if (!GTK_IS_HEADER_BAR(bar)) return fail("the window has no client-side title bar");
  GdkScreen* screen = gtk_widget_get_screen(bar);
  if (!screen) return fail("the window has no screen");

  GtkCssProvider* provider = gtk_css_provider_new();
  std::string css = caption_css(caption_name(bar), caption_bgr, text_bgr);
  GError* error = nullptr;
  if (!gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()), &error)) {
    std::string text = error ? error->message : "invalid style";
    if (error) g_error_free(error);
    g_object_unref(provider);
    return fail(text);
  }
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Replacing the data drops (and unregisters) the previous call's provider.
  g_object_set_data_full(G_OBJECT(bar), kProviderKey, provider, remove_provider);
  return {};
}

}  // namespace yx::os
