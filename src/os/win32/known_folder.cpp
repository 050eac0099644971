#include "os/win32/known_folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace yx::win32 {

Result<std::filesystem::path> app_folder() {
  PWSTR folder = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
  // The buffer is the caller's to free even when the call fails.
  std::filesystem::path result = SUCCEEDED(hr) && folder ? std::filesystem::path(folder) : std::filesystem::path();
  CoTaskMemFree(folder);
  if (result.empty()) return fail("unknown path");
  return result / kAppIdentifier;
}

}  // namespace yx::win32
