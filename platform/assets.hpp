#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrane::platform {

class App;

// A content-security hash that belongs in the policy of an HTML page.
struct CspHash {
    enum class Directive { Script, Style };
    Directive directive;
    std::string_view source;
};

// The compiled-in web content as the asset protocol reads it.
class Assets {
public:
    virtual ~Assets() = default;
    // Called once when the event loop is ready, before the setup step.
    virtual void setup(App& app) = 0;
    // The decoded content stored under the key, in a buffer of the caller's own.
    virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
    // Every stored entry in stored order, its bytes exactly as stored.
    virtual std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter()
        const = 0;
    virtual std::vector<CspHash> csp_hashes(std::string_view html_path) const = 0;
};

}  // namespace veltrane::platform
