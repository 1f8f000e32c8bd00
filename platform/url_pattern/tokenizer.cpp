#include "platform/url_pattern/tokenizer.hpp"

namespace veltrane::platform::url_pattern {

namespace {

// The length of the UTF-8 sequence that starts with this byte (the input is valid UTF-8).
std::size_t sequence_length(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// Whether the code point that starts here may start a group name. ASCII follows the
// JavaScript identifier rules; any other code point is taken as one, which can only refuse
// more patterns than the standard does, never read one differently.
bool may_start_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::expected<std::vector<Token>, std::string> tokenize(std::string_view input,
                                                        TokenizePolicy policy) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    // A tokenizing error: fatal under the strict policy, an invalid-char token otherwise.
    auto tokenizing_error = [&](std::string reason) -> std::expected<void, std::string> {
        if (policy == TokenizePolicy::Strict) {
            return std::unexpected(std::move(reason));
        }
        tokens.push_back({TokenType::InvalidChar, i, input.substr(i, 1)});
        ++i;
        return {};
    };
    while (i < input.size()) {
        const char c = input[i];
        const std::size_t length = sequence_length(c);
        switch (c) {
            case '*':
                tokens.push_back({TokenType::Asterisk, i, input.substr(i, 1)});
                ++i;
                continue;
            case '+':
            case '?':
                tokens.push_back({TokenType::OtherModifier, i, input.substr(i, 1)});
                ++i;
                continue;
            case '\\':
                if (i + 1 == input.size()) {
                    if (auto error = tokenizing_error("a \"\\\" at the end escapes nothing");
                        !error) {
                        return std::unexpected(error.error());
                    }
                    continue;
                }
                tokens.push_back({TokenType::EscapedChar, i,
                                  input.substr(i + 1, sequence_length(input[i + 1]))});
                i += 1 + tokens.back().value.size();
                continue;
            case '{':
            case '}':
                return std::unexpected("groups in braces are not supported");
            case '(':
                return std::unexpected("regular expressions are not supported");
            case ':':
                if (i + 1 < input.size() && may_start_name(input[i + 1])) {
                    return std::unexpected("named groups are not supported");
                }
                if (auto error = tokenizing_error("a \":\" that starts no group name must be "
                                                  "escaped");
                    !error) {
                    return std::unexpected(error.error());
                }
                continue;
            default:
                tokens.push_back({TokenType::Char, i, input.substr(i, length)});
                i += length;
        }
    }
    tokens.push_back({TokenType::End, input.size(), {}});
    return tokens;
}

}  // namespace veltrane::platform::url_pattern
