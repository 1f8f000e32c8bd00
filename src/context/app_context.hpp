#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets.hpp"
#include "platform/semver.hpp"
#include "platform/window.hpp"
#include "src/context/asset_table.hpp"
#include "src/context/permissions/authority.hpp"
#include "src/context/window_icon.hpp"

namespace veltrane {

// The configuration records below mirror what the framework can be configured with. Absent
// (std::nullopt) and empty are distinct states of every optional text, list and map. Maps
// keyed by text order their keys byte by byte as unsigned values.

// A window that the framework creates when its event loop is ready.
struct WindowConfig {
    std::string label;
    std::string url;
    std::optional<std::string> title;
    std::optional<platform::LogicalSize> inner_size;
    std::optional<platform::LogicalSize> min_inner_size;
    bool center = false;
};

struct TrayIconConfig {
    std::optional<std::string> id;
    std::string icon_path;
    std::optional<std::string> tooltip;
};

// One optional path for each of the application's folders.
struct AppFolderPaths {
    std::optional<std::string> config;
    std::optional<std::string> data;
    std::optional<std::string> local_data;
    std::optional<std::string> cache;
    std::optional<std::string> logs;
};

// Either one base folder under which all of the application's folders lie, or a path for
// each folder.
using AppFolderOverrides = std::variant<std::string, AppFolderPaths>;

struct FileProtocolSettings {
    bool enabled = false;
    std::vector<std::string> scope;
};

// How pages talk to the native side: directly (the plain form), or through an isolation
// stage served from a folder.
struct PlainBridge {
    friend bool operator==(const PlainBridge&, const PlainBridge&) = default;
};
struct IsolationBridge {
    std::string folder;
    friend bool operator==(const IsolationBridge&, const IsolationBridge&) = default;
};
using BridgePattern = std::variant<PlainBridge, IsolationBridge>;

// The form's name as the page bridge script writes it: "brownfield" or "isolation".
std::string_view bridge_script_name(const BridgePattern& pattern);

// Response headers that the asset protocol adds to every answer.
struct HeaderSettings {
    std::optional<std::string> access_control_allow_credentials;
    std::optional<std::string> access_control_allow_headers;
    std::optional<std::string> access_control_allow_methods;
    std::optional<std::string> access_control_expose_headers;
    std::optional<std::string> access_control_max_age;
    std::optional<std::string> cross_origin_embedder_policy;
    std::optional<std::string> cross_origin_opener_policy;
    std::optional<std::string> cross_origin_resource_policy;
    std::optional<std::string> permissions_policy;
    std::optional<std::string> service_worker_allowed;
    std::optional<std::string> timing_allow_origin;
    std::optional<std::string> x_content_type_options;
    std::optional<std::string> framework_header;
};

struct SecuritySettings {
    std::optional<std::string> content_security_policy;
    std::optional<std::string> development_content_security_policy;
    bool freeze_object_prototype = false;
    // Either one flag for the whole policy or the list of directives left unchanged.
    std::variant<bool, std::vector<std::string>> policy_rewrite_off = false;
    FileProtocolSettings file_protocol;
    BridgePattern bridge_pattern;
    std::vector<std::string> page_grant_list;
    std::optional<HeaderSettings> extra_headers;
};

struct ApplicationSection {
    std::vector<WindowConfig> window_definitions;
    SecuritySettings security;
    std::optional<TrayIconConfig> tray_entry;
    std::optional<AppFolderOverrides> folder_overrides;
    bool use_private_apis = false;
    bool global_bridge_object = false;
    bool toolkit_app_id = false;
};

// Where the application's pages come from.
struct FrontendAddress {
    std::string url;
};
struct FrontendFolder {
    std::string path;
};
struct FrontendFiles {
    std::vector<std::string> paths;
};
using FrontendLocation = std::variant<FrontendAddress, FrontendFolder, FrontendFiles>;

struct BuildSection {
    std::optional<std::string> runner;
    std::optional<std::string> dev_url;
    FrontendLocation frontend_location;
    std::optional<std::string> before_dev_command;
    std::optional<std::string> before_build_command;
    std::optional<std::string> before_bundle_command;
    std::optional<std::vector<std::string>> features;
    std::vector<std::string> additional_watch_folders;
    bool remove_unused_commands = false;
    bool compress_assets = true;
};

// Which installers a packaging run makes: all of them, a list of kinds, or one kind.
struct AllPackageTargets {};
using PackageTargets = std::variant<AllPackageTargets, std::vector<std::string>, std::string>;

// Where an installed program finds the web-view runtime; numbered from 0 in this order. Only
// the fixed runtime folder acts on the running program.
struct SkipRuntime {};
struct DownloadBootstrapper {
    bool silent = true;
};
struct EmbedBootstrapper {
    bool silent = true;
};
struct OfflineInstaller {
    bool silent = true;
};
struct FixedRuntime {
    std::string folder;
};
using WebviewRuntimeSource = std::variant<SkipRuntime, DownloadBootstrapper, EmbedBootstrapper,
                                          OfflineInstaller, FixedRuntime>;

struct Position {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};
struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct DiskImageLayout {
    Size window_size;
    Position app_position;
    Position applications_folder_position;
};

// Settings used only when the program is packaged for installation.
struct PackagingSection {
    bool active = true;
    PackageTargets targets;
    std::optional<std::string> publisher;
    std::optional<std::string> homepage;
    std::vector<std::string> icon_files;
    std::optional<std::vector<std::string>> resources;
    std::optional<std::string> copyright;
    std::optional<std::string> license;
    std::optional<std::string> category;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
    std::optional<std::vector<std::string>> external_binaries;
    bool create_updater_artifacts = false;
    bool use_local_tools_dir = false;
    WebviewRuntimeSource webview_runtime_source;
    bool windows_allow_downgrades = true;
    std::string rpm_release;
    std::optional<std::string> macos_minimum_system_version;
    bool macos_hardened_runtime = true;
    DiskImageLayout macos_disk_image;
    std::optional<std::string> ios_minimum_system_version;
    std::uint32_t android_min_sdk_version = 0;
};

struct AppConfiguration {
    std::optional<std::string> schema_reference;
    std::optional<std::string> display_name;
    std::optional<std::string> executable_name;
    std::optional<std::string> version_text;
    std::string app_identifier;
    ApplicationSection application_section;
    BuildSection build_section;
    PackagingSection packaging_section;
    std::map<std::string, nlohmann::json> plugin_settings;
};

struct AppIdentity {
    std::string display_name;
    platform::SemanticVersion semantic_version;
    std::string_view authors;
    std::string_view app_description;
    std::string_view package_name;
};

// The start-up context: everything the framework must know about the application before it
// can build it. Made once per process and never changed after the build has taken it.
struct AppContext {
    AppConfiguration configuration;
    std::unique_ptr<platform::Assets> asset_provider;
    std::optional<DefaultWindowIcon> window_icon;
    std::optional<std::vector<std::uint8_t>> application_icon;
    AppIdentity identity;
    PermissionAuthority permission_authority;
    BridgePattern bridge_pattern;
    std::optional<std::vector<std::string_view>> plugin_page_scripts;
};

// Builds the context from the program's constant data and the compiled-in asset table.
// Throws when the version text does not parse, which cannot happen with the program's own
// version; the start-up thread's caller treats that as an abnormal end.
AppContext build_app_context(EmbeddedAssetTable assets);

// The identity with the version parsed from `version_text`; throws std::runtime_error with
// "called `Result::unwrap()` on an `Err` value: " and the parser's description when it does
// not parse.
AppIdentity build_app_identity(std::string_view version_text);

}  // namespace veltrane
