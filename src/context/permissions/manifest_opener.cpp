#include "src/context/permissions/manifest_builder.hpp"

namespace veltrane {

namespace {

// The addresses that the link opener's default scope lets it open.
std::vector<nlohmann::json> default_url_scope() {
    std::vector<nlohmann::json> scope;
    for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) {
        nlohmann::json entry = nlohmann::json::object();
        entry["url"] = pattern;
        scope.push_back(std::move(entry));
    }
    return scope;
}

}  // namespace

// The link opener, a plugin of its own rather than one of the framework's, so its key has no
// "core:" prefix. Besides the command pairs it holds one scope-only permission.
PermissionManifest opener_manifest() {
    PermissionManifest manifest =
        build_plugin_manifest({"open_path", "open_url", "reveal_item_in_dir"},
                              {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"});
    insert_permission(manifest, Permission{.identifier = "allow-default-urls",
                                           .scope_allow = default_url_scope()});
    return manifest;
}

}  // namespace veltrane
