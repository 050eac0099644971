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

Status set_desktop_wallpaper(const std::filesystem::path& path) {
  // Written to the user profile and broadcast, so the desktop and other programs see the change.
  std::wstring value = path.native();
  if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, value.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
    return fail(win32::last_error_hresult_text());
  return {};
}

}  // namespace yx::os
