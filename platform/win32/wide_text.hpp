#pragma once

#include <string>
#include <string_view>

namespace veltrane::platform::win32 {

// UTF-8 to UTF-16 for the system's wide-character functions; invalid bytes become U+FFFD.
std::wstring to_wide(std::string_view utf8);
// UTF-16 from the system to UTF-8; unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view wide);

// The system's text for an error code from GetLastError or an HRESULT, without the line break
// the system appends, and with the code itself.
std::string system_error_text(unsigned long code);

}  // namespace veltrane::platform::win32
