// The running copy decodes whatever a later launch (or any other program that finds its
// window) sends it: every payload must decode to well-formed text, and the current form must
// survive a round trip through the encoder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/utf8.hpp"
#include "src/second_launch_message.hpp"

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

bool is_valid_utf8(const std::string& text) {
    return veltrane::platform::to_valid_utf8(text) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrane;
    if (size == 0)
        return 0;
    const std::uint64_t types[] = {second_launch_type, legacy_second_launch_type, 0, 1544};
    const std::uint64_t type = types[data[0] % 4];
    const std::span<const std::uint8_t> payload(data + 1, size - 1);

    const auto message = decode_second_launch_payload(type, payload);
    require(message.has_value() ==
            (type == second_launch_type || type == legacy_second_launch_type));
    if (!message)
        return 0;
    require(is_valid_utf8(message->working_directory));
    for (const auto& argument : message->arguments)
        require(is_valid_utf8(argument));

    if (type == second_launch_type) {
        const std::string encoded = encode_second_launch_payload(*message);
        const auto bytes =
            std::span(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size());
        require(decode_second_launch_payload(type, bytes) == message);
    }
    return 0;
}
