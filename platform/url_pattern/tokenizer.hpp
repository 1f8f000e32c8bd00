#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::platform::url_pattern {

// The URL Pattern Standard's tokens, less the ones for named groups, regular expressions and
// groups in braces, which this reader refuses instead of producing.
enum class TokenType { Char, EscapedChar, Asterisk, OtherModifier, InvalidChar, End };

struct Token {
    TokenType type;
    // Where the token starts in the input, in bytes.
    std::size_t index;
    // The code point the token stands for (for an escape, the escaped one), as UTF-8.
    std::string_view value;
};

// Strict for a component's pattern, lenient for a whole constructor string, as the standard
// uses them: under the lenient policy a tokenizing error becomes an invalid-char token.
enum class TokenizePolicy { Strict, Lenient };

// Splits valid UTF-8 into tokens ending with an End token, or says why it cannot.
std::expected<std::vector<Token>, std::string> tokenize(std::string_view input,
                                                        TokenizePolicy policy);

}  // namespace veltrane::platform::url_pattern
