#pragma once

#include <optional>
#include <string_view>

#include "platform/url/url.hpp"

// The navigation policy alone, over the URL library and nothing else, so that the web process
// can apply it as well.
namespace veltrane {

// What happens to an address that the main window's web view meets.
enum class TargetDecision {
    Stay = 0,            // it loads in the window "main"
    OpenExternally = 1,  // it goes to the system's default handler; the web view keeps its page
    Block = 2,           // nothing happens
};

// The navigation policy. Pure: the decision depends on the address and app_host only.
TargetDecision classify_target(const url::Url& url, std::string_view app_host);
// The same policy over the parts of an address it reads, for addresses the parser never
// produces (an http address without a host).
TargetDecision classify_target_parts(std::string_view scheme, std::optional<std::string_view> host,
                                     std::string_view path, std::string_view app_host);

// True when host is domain itself or lies under it; plain byte comparison, no case folding.
bool host_matches_domain(std::string_view host, std::string_view domain);

}  // namespace veltrane
