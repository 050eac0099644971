// UTF-8 <-> UTF-16 conversion at the edge of Windows calls.
#pragma once

#include <string>
#include <string_view>

namespace yx::win32 {

// UTF-8 to UTF-16. Ill-formed UTF-8 sequences become U+FFFD.
std::wstring widen(std::string_view utf8);

// UTF-16 to UTF-8. Every unpaired surrogate becomes U+FFFD; everything else is kept.
std::string narrow(std::wstring_view utf16);

}  // namespace yx::win32
