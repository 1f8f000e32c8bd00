#include "src/second_launch_message.hpp"

#include <string_view>

#include "platform/utf8.hpp"

namespace veltrane {

namespace {

SecondLaunchMessage split_pieces(std::string_view payload, char separator) {
    SecondLaunchMessage message;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = payload.find(separator, start);
        pieces.push_back(platform::to_valid_utf8(payload.substr(start, end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    message.working_directory = std::move(pieces.front());
    message.arguments.assign(std::make_move_iterator(pieces.begin() + 1),
                             std::make_move_iterator(pieces.end()));
    return message;
}

}  // namespace

std::string encode_second_launch_payload(const SecondLaunchMessage& message) {
    std::string payload = platform::to_valid_utf8(message.working_directory);
    for (const auto& argument : message.arguments) {
        payload.push_back('\0');
        payload += platform::to_valid_utf8(argument);
    }
    return payload;
}

std::optional<SecondLaunchMessage> decode_second_launch_payload(
    std::uint64_t type, std::span<const std::uint8_t> payload) {
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    if (type == second_launch_type)
        return split_pieces(text, '\0');
    if (type == legacy_second_launch_type)
        return split_pieces(text.substr(0, text.find('\0')), '|');
    return std::nullopt;
}

}  // namespace veltrane
