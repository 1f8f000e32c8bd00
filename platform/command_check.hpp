#pragma once

#include <cstdint>
#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/error.hpp"
#include "platform/url/url.hpp"

namespace veltrane {
struct PermissionAuthority;
}

namespace veltrane::platform {

// The framework's internal command through which a page fetches the data that a native
// command left on a channel. It passes the check whatever the tables hold.
inline constexpr std::string_view channel_fetch_command = "plugin:__veltrane_channel__|fetch";

// Where a request comes from: the application's own local origin, or any other page, known
// by its URL as the engine reports it.
struct LocalRequest {};
struct RemoteRequest {
    url::Url url;
};
using RequestContext = std::variant<LocalRequest, RemoteRequest>;

struct CommandRequest {
    std::string_view command;
    RequestContext context;
    std::string_view window_label;
    std::string_view webview_label;
};

// Where a request that passed goes, with the scope keys of the grants that let it through.
struct ChannelFetchRoute {};
struct PluginRoute {
    std::string plugin;
    std::string command;
    std::vector<std::uint64_t> scope_keys;
};
struct ApplicationRoute {
    std::string command;
    std::vector<std::uint64_t> scope_keys;
};
using CommandRoute = std::variant<ChannelFetchRoute, PluginRoute, ApplicationRoute>;

// The text with which a refused request is rejected: "Command X not allowed by ACL".
std::string refusal_text(std::string_view command);

// Decides a page's request from the authority's resolved tables. "plugin:NAME|COMMAND" is a
// plugin command, anything else an application command. An application command from the
// local origin goes to the application when the tables hold no application grants;
// otherwise a deny entry whose context matches refuses it, and it passes only through an
// allow entry whose context matches and whose window or web-view pattern matches.
std::expected<CommandRoute, Error> check_command(const PermissionAuthority& authority,
                                                 const CommandRequest& request);

// The framework's hold on the authority: every check reads it under one lock. The lock's type
// is a parameter only so that a test can watch it; the framework uses CommandGate.
template <class Lock>
class BasicCommandGate {
  public:
    explicit BasicCommandGate(const PermissionAuthority& authority) : authority_(authority) {}

    std::expected<CommandRoute, Error> check(const CommandRequest& request) const {
        std::scoped_lock lock(lock_);
        return check_command(authority_, request);
    }

  private:
    const PermissionAuthority& authority_;
    mutable Lock lock_;
};

using CommandGate = BasicCommandGate<std::mutex>;

}  // namespace veltrane::platform
