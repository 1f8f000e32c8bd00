#pragma once

// The parser's input preparation: the standard's trimming of C0 controls and spaces, the
// removal of ASCII tabs and newlines, and the UTF-8 decoding that turns ill-formed
// sequences into U+FFFD.

#include <string>
#include <string_view>

namespace veltrane::url::detail {

// Returns the prepared input: a view into raw when raw needs no change besides trimming,
// otherwise a view into storage.
std::string_view prepare_input(std::string_view raw, std::string& storage);

}  // namespace veltrane::url::detail
