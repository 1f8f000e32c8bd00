#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/context/permissions/permission.hpp"
#include "src/context/permissions/resolved.hpp"
#include "src/context/permissions/state_store.hpp"

namespace veltrane {

// A scope read into a plugin's own entry type.
template <class Entry>
struct TypedScope {
    std::vector<Entry> allow;
    std::vector<Entry> deny;
};

// A scope as a plugin sees it: every entry converted, or why one could not be. An entry
// type offers `static std::expected<Entry, std::string> from_scope_entry(const nlohmann::json&)`.
template <class Entry>
using ScopeReading = std::expected<TypedScope<Entry>, std::string>;

// Fatal: a grant names a scope that the tables do not hold.
[[noreturn]] void missing_command_scope(std::uint64_t key);

template <class Entry>
ScopeReading<Entry> read_scope(const ResolvedScope& scope) {
    TypedScope<Entry> typed;
    for (auto [source, target] :
         {std::pair{&scope.allow, &typed.allow}, std::pair{&scope.deny, &typed.deny}}) {
        for (const nlohmann::json& value : *source) {
            auto entry = Entry::from_scope_entry(value);
            if (!entry) {
                return std::unexpected(std::move(entry.error()));
            }
            target->push_back(std::move(*entry));
        }
    }
    return typed;
}

// Each plugin's global scope in the plugin's entry type, read once per plugin.
template <class Entry>
class GlobalScopeReadings {
  public:
    template <class Read>
    const ScopeReading<Entry>& get(std::string_view plugin, Read&& read) const {
        std::scoped_lock lock(lock_);
        auto entry = readings_.find(plugin);
        if (entry == readings_.end()) {
            entry = readings_.emplace(std::string(plugin), read()).first;
        }
        return entry->second;
    }

  private:
    mutable std::mutex lock_;
    mutable TextMap<ScopeReading<Entry>> readings_;
};

// What pages may be granted (the catalogue) and what they are granted (the resolved tables),
// with the caches of scopes read into plugins' own types. Read-only once built; the
// framework holds it behind one lock while it checks a request.
struct PermissionAuthority {
    PermissionCatalogue catalogue;
    CommandTable allowed_commands;
    CommandTable denied_commands;
    std::map<std::uint64_t, ResolvedScope> command_scopes;
    TextMap<ResolvedScope> global_scopes;
    std::map<std::uint64_t, StateStore> command_scope_cache;
    StateStore global_scope_cache;
    bool has_app_acl = false;

    // The scope that a grant's scope_key selects, read on first use and cached under the key.
    template <class Entry>
    const ScopeReading<Entry>& command_scope(std::uint64_t key) const {
        auto cache = command_scope_cache.find(key);
        auto scope = command_scopes.find(key);
        if (cache == command_scope_cache.end() || scope == command_scopes.end()) {
            missing_command_scope(key);
        }
        return cache->second.get_or_insert<ScopeReading<Entry>>(
            [&] { return read_scope<Entry>(scope->second); });
    }

    // The plugin's global scope (empty when the tables hold none), read on first use.
    template <class Entry>
    const ScopeReading<Entry>& global_scope(std::string_view plugin) const {
        const auto& readings = global_scope_cache.get_or_insert<GlobalScopeReadings<Entry>>(
            [] { return GlobalScopeReadings<Entry>{}; });
        return readings.get(plugin, [&] {
            auto scope = global_scopes.find(plugin);
            return scope == global_scopes.end() ? ScopeReading<Entry>{TypedScope<Entry>{}}
                                                : read_scope<Entry>(scope->second);
        });
    }
};

// The authority over a finished catalogue and resolved tables, with one empty cache per
// command scope and an empty global cache.
PermissionAuthority make_permission_authority(PermissionCatalogue catalogue,
                                              ResolvedPermissions resolved);

// The program's authority: the full catalogue and no grants at all.
PermissionAuthority build_permission_authority();

}  // namespace veltrane
