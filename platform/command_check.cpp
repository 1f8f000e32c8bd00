#include "platform/command_check.hpp"

#include <algorithm>

#include "src/context/permissions/authority.hpp"

namespace veltrane::platform {

namespace {

constexpr std::string_view plugin_prefix = "plugin:";

bool context_matches(const ExecutionContext& entry, const RequestContext& request) {
    if (std::holds_alternative<LocalContext>(entry)) {
        return std::holds_alternative<LocalRequest>(request);
    }
    const auto* remote = std::get_if<RemoteRequest>(&request);
    return remote != nullptr && std::get<RemoteContext>(entry).url.matches(remote->url);
}

bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const GlobPattern& pattern) { return pattern.matches(label); });
}

const std::vector<ResolvedCommand>* entries_for(const CommandTable& table,
                                                std::string_view command) {
    auto entry = table.find(command);
    return entry == table.end() ? nullptr : &entry->second;
}

}  // namespace

std::string refusal_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

std::expected<CommandRoute, Error> check_command(const PermissionAuthority& authority,
                                                 const CommandRequest& request) {
    if (request.command == channel_fetch_command) {
        return ChannelFetchRoute{};
    }
    const bool plugin_command = request.command.starts_with(plugin_prefix);
    if (!plugin_command && std::holds_alternative<LocalRequest>(request.context) &&
        !authority.has_app_acl) {
        return ApplicationRoute{.command = std::string(request.command)};
    }

    const auto refused = [&] { return std::unexpected(Error{refusal_text(request.command)}); };
    if (const auto* denied = entries_for(authority.denied_commands, request.command)) {
        if (std::any_of(denied->begin(), denied->end(), [&](const ResolvedCommand& entry) {
                return context_matches(entry.context, request.context);
            })) {
            return refused();
        }
    }
    const auto* allowed = entries_for(authority.allowed_commands, request.command);
    if (allowed == nullptr) {
        return refused();
    }
    bool kept = false;
    std::vector<std::uint64_t> scope_keys;
    for (const ResolvedCommand& entry : *allowed) {
        if (context_matches(entry.context, request.context) &&
            (any_matches(entry.webviews, request.webview_label) ||
             any_matches(entry.windows, request.window_label))) {
            kept = true;
            if (entry.scope_key) {
                scope_keys.push_back(*entry.scope_key);
            }
        }
    }
    if (!kept) {
        return refused();
    }

    if (!plugin_command) {
        return ApplicationRoute{.command = std::string(request.command),
                                .scope_keys = std::move(scope_keys)};
    }
    const std::string_view named = request.command.substr(plugin_prefix.size());
    const std::size_t bar = named.find('|');
    return PluginRoute{
        .plugin = std::string(named.substr(0, bar)),
        .command =
            bar == std::string_view::npos ? std::string() : std::string(named.substr(bar + 1)),
        .scope_keys = std::move(scope_keys),
    };
}

}  // namespace veltrane::platform
