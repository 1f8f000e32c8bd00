#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace veltrane {

// What a later launch hands the running copy: its working directory (empty when it could not
// be determined) and its command-line arguments, the program path first.
struct SecondLaunchMessage {
    std::string working_directory;
    std::vector<std::string> arguments;

    friend bool operator==(const SecondLaunchMessage&, const SecondLaunchMessage&) = default;
};

// The message types a running copy accepts: the current form, with NUL-separated pieces, and
// the older one, with "|"-separated pieces up to the first NUL.
inline constexpr std::uint64_t second_launch_type = 1543;
inline constexpr std::uint64_t legacy_second_launch_type = 1542;

// The current form's payload: the working directory, then NUL and each argument, with no
// terminating NUL; every piece as UTF-8, ill-formed sequences replaced with U+FFFD.
std::string encode_second_launch_payload(const SecondLaunchMessage& message);

// The message of a payload of either accepted type, its pieces decoded as UTF-8 with
// replacement characters; nothing for any other type.
std::optional<SecondLaunchMessage> decode_second_launch_payload(
    std::uint64_t type, std::span<const std::uint8_t> payload);

}  // namespace veltrane
