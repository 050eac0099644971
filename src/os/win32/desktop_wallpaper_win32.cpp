// The desktop wallpaper as the SPI desktop wallpaper setting.
#include <windows.h>

#include <vector>

#include "os/desktop_wallpaper.h"
#include "os/win32/wide.h"
#include "os/win32/win_error.h"

namespace yx::os {
namespace {

// The longest path Windows accepts, in UTF-16 units.
constexpr UINT kWallpaperBufferUnits = 32'768;

}  // namespace

Result<std::string> current_wallpaper() {
  std::vector<wchar_t> buffer(kWallpaperBufferUnits, L'\0');
  if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, kWallpaperBufferUnits, buffer.data(), 0))
    return fail(win32::last_error_hresult_text());
  std::wstring_view text(buffer.data(), buffer.size());
  text = text.substr(0, text.find(L'\0'));  // all units when there is no NUL
  return win32::narrow(text);
}

Result<WallpaperSetting> current_wallpaper_setting() {
  auto current = current_wallpaper();
  if (!current) return std::move(current).take_failure();
  return WallpaperSetting{std::move(*current), std::nullopt};
}

Result<std::filesystem::path> wallpaper_text_path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Windows keeps one wallpaper for both styles: `dark` has nowhere to go.
Status set_desktop_wallpaper(const std::filesystem::path& path, const std::optional<std::filesystem::path>&) {
  // Written to the user profile and broadcast, so the desktop and other programs see the change.
  std::wstring value = path.native();
  if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, value.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
    return fail(win32::last_error_hresult_text());
  return {};
}

}  // namespace yx::os
