#include "src/context/app_context.hpp"

#include <stdexcept>

#include "src/context/app_identifier.hpp"

namespace veltrane {

namespace {

ApplicationSection make_application_section() {
    return ApplicationSection{
        .window_definitions = {},
        .security =
            SecuritySettings{
                .content_security_policy = std::nullopt,
                .development_content_security_policy = std::nullopt,
                .freeze_object_prototype = false,
                .policy_rewrite_off = false,
                .file_protocol = FileProtocolSettings{.enabled = false, .scope = {}},
                .bridge_pattern = PlainBridge{},
                .page_grant_list = {},
                .extra_headers = std::nullopt,
            },
        .tray_entry = std::nullopt,
        .folder_overrides = std::nullopt,
        .use_private_apis = false,
        .global_bridge_object = false,
        .toolkit_app_id = false,
    };
}

BuildSection make_build_section() {
    return BuildSection{
        .runner = std::nullopt,
        .dev_url = std::nullopt,
        .frontend_location = FrontendFolder{"../dist"},
        .before_dev_command = std::nullopt,
        .before_build_command = std::nullopt,
        .before_bundle_command = std::nullopt,
        .features = std::nullopt,
        .additional_watch_folders = {},
        .remove_unused_commands = false,
        .compress_assets = true,
    };
}

PackagingSection make_packaging_section() {
    return PackagingSection{
        .active = true,
        .targets = AllPackageTargets{},
        .publisher = std::nullopt,
        .homepage = std::nullopt,
        .icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                       "icons/icon.icns", "icons/icon.ico"},
        .resources = std::nullopt,
        .copyright = std::nullopt,
        .license = std::nullopt,
        .category = std::nullopt,
        .short_description = std::nullopt,
        .long_description = std::nullopt,
        .external_binaries = std::nullopt,
        .create_updater_artifacts = false,
        .use_local_tools_dir = false,
        .webview_runtime_source = DownloadBootstrapper{.silent = true},
        .windows_allow_downgrades = true,
        .rpm_release = "1",
        .macos_minimum_system_version = "10.13",
        .macos_hardened_runtime = true,
        .macos_disk_image = DiskImageLayout{.window_size = {660, 400},
                                            .app_position = {180, 170},
                                            .applications_folder_position = {480, 170}},
        .ios_minimum_system_version = "15.0",
        .android_min_sdk_version = 24,
    };
}

}  // namespace

std::string_view bridge_script_name(const BridgePattern& pattern) {
    return std::holds_alternative<PlainBridge>(pattern) ? "brownfield" : "isolation";
}

AppIdentity build_app_identity(std::string_view version_text) {
    auto version = platform::parse_semantic_version(version_text);
    if (!version) {
        throw std::runtime_error("called `Result::unwrap()` on an `Err` value: " +
                                 version.error().description);
    }
    return AppIdentity{
        .display_name = "Veltrane",
        .semantic_version = std::move(*version),
        .authors = "",
        .app_description = "Veltrane desktop app: a native window onto the cloud app",
        .package_name = "veltrane-desktop",
    };
}

AppContext build_app_context(EmbeddedAssetTable assets) {
    // Configuration texts, then the sections, in the record's field order.
    std::optional<std::string> display_name = "Veltrane";
    std::optional<std::string> version_text = "0.1.1";
    std::string identifier = app_identifier;
    AppConfiguration configuration{
        .schema_reference = std::nullopt,
        .display_name = std::move(display_name),
        .executable_name = std::nullopt,
        .version_text = std::move(version_text),
        .app_identifier = std::move(identifier),
        .application_section = make_application_section(),
        .build_section = make_build_section(),
        .packaging_section = make_packaging_section(),
        .plugin_settings = {},
    };

    std::unique_ptr<platform::Assets> asset_provider =
        std::make_unique<EmbeddedAssetTable>(std::move(assets));

    // Absent when the program's icon cannot be read; start-up goes on without it.
    std::optional<DefaultWindowIcon> window_icon = load_default_window_icon();

    // The identity parses a version text of its own, not the configuration's.
    const std::string identity_version = "0.1.1";
    AppIdentity identity = build_app_identity(identity_version);

    PermissionAuthority permission_authority = build_permission_authority();

    return AppContext{
        .configuration = std::move(configuration),
        .asset_provider = std::move(asset_provider),
        .window_icon = std::move(window_icon),
        .application_icon = std::nullopt,
        .identity = std::move(identity),
        .permission_authority = std::move(permission_authority),
        .bridge_pattern = PlainBridge{},
        .plugin_page_scripts = std::nullopt,
    };
}

}  // namespace veltrane
