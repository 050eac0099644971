// Classification of Windows path prefixes by their text alone; nothing here touches a file.
#pragma once

#include <string_view>

namespace yx::win32 {

// The kind of a path's first component.
//   drive             C:                      a letter A-Z in either case, then ':'
//   verbatim_drive    \\?\C:                  (followed by '\' or the end)
//   verbatim          \\?\Volume{...}         any other name after \\?\ (GLOBALROOT, ...)
//   verbatim_unc      \\?\UNC\server\share
//   device_namespace  \\.\COM1
//   unc               \\server\share          non-empty server and share
//   none              a relative path, one that begins with a single separator, or one that
//                     begins with two separators but has an empty server or share name
// Outside the verbatim forms '/' may stand for '\' (//server/share, //./COM1); the verbatim forms
// are recognised only when the path begins with exactly \\?\.
enum class PrefixKind { none, drive, verbatim_drive, verbatim, verbatim_unc, device_namespace, unc };

PrefixKind prefix_kind(std::wstring_view path);

// A path that names another machine or a device by its text: a UNC, verbatim UNC or device
// namespace prefix. Wallpaper paths of that kind are refused before any file is opened, so that no
// connection to a remote share is ever made on their behalf.
bool is_network_path(std::wstring_view path);

}  // namespace yx::win32
