#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/glob.hpp"
#include "platform/url_pattern/url_pattern.hpp"
#include "src/context/permissions/byte_order.hpp"

namespace veltrane {

// Where a grant or refusal applies: the application's own local origin, or remote pages
// whose URL matches a pattern.
struct LocalContext {};
struct RemoteContext {
    platform::UrlPattern url;
};
using ExecutionContext = std::variant<LocalContext, RemoteContext>;

// One grant or refusal of one command in one setting.
struct ResolvedCommand {
    ExecutionContext context;
    std::vector<platform::GlobPattern> windows;
    std::vector<platform::GlobPattern> webviews;
    std::optional<std::uint64_t> scope_key;
};

struct ResolvedScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

// Command lists are keyed by the full command string as a page sends it:
// "plugin:NAME|COMMAND" for a plugin command, the bare name for an application command.
using CommandTable = TextMap<std::vector<ResolvedCommand>>;

// What pages are actually granted.
struct ResolvedPermissions {
    bool has_app_acl = false;
    CommandTable allowed_commands;
    CommandTable denied_commands;
    std::map<std::uint64_t, ResolvedScope> command_scopes;
    TextMap<ResolvedScope> global_scopes;
};

}  // namespace veltrane
