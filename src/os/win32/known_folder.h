// The per-user application folder on Windows: the Roaming AppData known folder joined with the
// application identifier (C:\Users\<name>\AppData\Roaming\app.yoxel.vorlane). It serves as both the
// configuration and the data folder.
#pragma once

#include <filesystem>

#include "common/result.h"

namespace yx::win32 {

inline constexpr const wchar_t* kAppIdentifier = L"app.yoxel.vorlane";

// SHGetKnownFolderPath(FOLDERID_RoamingAppData, no flags, no token) joined with kAppIdentifier.
// Not created here. Fails with "unknown path" when the known folder cannot be had.
Result<std::filesystem::path> app_folder();

}  // namespace yx::win32
