// The notification-area icon, through the StatusNotifier protocol (libayatana-appindicator).
//
// The protocol leaves clicks on the icon to the desktop's tray host, which opens the menu, and
// reports no click on the icon itself to the program: here the icon handler is never called and a
// left click shows the menu (whose "Open" item shows the main window). Many desktops have no
// StatusNotifier host: the indicator says whether one took the icon, and again when that changes.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <string>

#include "platform/application_impl.h"
#include "platform/paths.h"

namespace yx::platform {

namespace {

struct MenuItemContext {
  TrayIcon* tray;
  std::string id;
};

void on_item(GtkMenuItem*, gpointer data) {
  auto* c = static_cast<MenuItemContext*>(data);
  if (c->tray->on_menu) c->tray->on_menu(c->id);
}

void on_connection_changed(AppIndicator*, gboolean connected, gpointer data) {
  auto* tray = static_cast<TrayIcon*>(data);
  if (tray->on_host_changed) tray->on_host_changed(connected != FALSE);
}

}  // namespace

Status Application::add_tray(TrayIcon tray) {
  impl_->trays.push_back(std::move(tray));
  TrayIcon* t = &impl_->trays.back();
  const std::string& id = impl_->ctx.package.identifier;

  // The tray host loads the icon by name from a theme folder: write ours there.
  std::string icon_dir, icon_name = "yoxel-tray";
  if (t->icon_rgba) {
    auto dir = user_runtime_dir(id);
    if (dir) {
      GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(t->icon_rgba, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 128, nullptr,
                                                   nullptr);
      std::string file = (*dir / (icon_name + ".png")).string();
      if (gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr)) icon_dir = dir->string();
      g_object_unref(pixbuf);
    }
  }
  AppIndicator* indicator =
      icon_dir.empty()
          ? app_indicator_new(id.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
          : app_indicator_new_with_path(id.c_str(), icon_name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                        icon_dir.c_str());
  if (!indicator) return fail("failed to create the tray icon");

  GtkWidget* menu = gtk_menu_new();
  if (!menu) return fail("failed to create the tray menu");
  for (const auto& item : t->menu) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
    if (!widget) return fail("failed to create the menu item " + item.id);
    gtk_widget_set_sensitive(widget, item.enabled);
    auto* context = new MenuItemContext{t, item.id};  // lives as long as the menu
    g_signal_connect(widget, "activate", G_CALLBACK(on_item), context);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    gtk_widget_show(widget);
  }
  g_signal_connect(indicator, "connection-changed", G_CALLBACK(on_connection_changed), t);
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return {};  // the indicator lives until the process ends
}

}  // namespace yx::platform
