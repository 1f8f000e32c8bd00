#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "src/context/app_context.hpp"
#include "src/context/embedded_assets.hpp"

namespace veltrane {
namespace {

TEST(AppContext, ConfigurationHoldsTheApplicationsValues) {
    const AppContext context = build_app_context(embedded_asset_table());
    const AppConfiguration& config = context.configuration;
    EXPECT_FALSE(config.schema_reference.has_value());
    EXPECT_EQ(config.display_name, "Veltrane");
    EXPECT_FALSE(config.executable_name.has_value());
    EXPECT_EQ(config.version_text, "0.1.1");
    EXPECT_EQ(config.app_identifier, "app.veltrane.desktop");
    EXPECT_TRUE(config.plugin_settings.empty());

    const ApplicationSection& app = config.application_section;
    EXPECT_TRUE(app.window_definitions.empty());
    EXPECT_FALSE(app.tray_entry.has_value());
    EXPECT_FALSE(app.folder_overrides.has_value());
    EXPECT_FALSE(app.use_private_apis || app.global_bridge_object || app.toolkit_app_id);

    const SecuritySettings& security = app.security;
    EXPECT_FALSE(security.content_security_policy.has_value());
    EXPECT_FALSE(security.development_content_security_policy.has_value());
    EXPECT_FALSE(security.freeze_object_prototype);
    ASSERT_TRUE(std::holds_alternative<bool>(security.policy_rewrite_off));
    EXPECT_FALSE(std::get<bool>(security.policy_rewrite_off));
    EXPECT_FALSE(security.file_protocol.enabled);
    EXPECT_TRUE(security.file_protocol.scope.empty());
    EXPECT_EQ(bridge_script_name(security.bridge_pattern), "brownfield");
    EXPECT_TRUE(security.page_grant_list.empty());
    EXPECT_FALSE(security.extra_headers.has_value());

    const BuildSection& build = config.build_section;
    EXPECT_FALSE(build.runner || build.dev_url || build.before_dev_command ||
                 build.before_build_command || build.before_bundle_command || build.features);
    ASSERT_TRUE(std::holds_alternative<FrontendFolder>(build.frontend_location));
    EXPECT_EQ(std::get<FrontendFolder>(build.frontend_location).path, "../dist");
    EXPECT_TRUE(build.additional_watch_folders.empty());
    EXPECT_FALSE(build.remove_unused_commands);
    EXPECT_TRUE(build.compress_assets);
}

TEST(AppContext, PackagingSectionHoldsTheInstallerSettings) {
    const AppContext context = build_app_context(embedded_asset_table());
    const PackagingSection& packaging = context.configuration.packaging_section;
    EXPECT_TRUE(std::holds_alternative<AllPackageTargets>(packaging.targets));
    EXPECT_EQ(
        packaging.icon_files,
        (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_EQ(packaging.webview_runtime_source.index(), 1u);
    EXPECT_TRUE(std::get<DownloadBootstrapper>(packaging.webview_runtime_source).silent);
    EXPECT_EQ(packaging.rpm_release, "1");
    EXPECT_EQ(packaging.macos_minimum_system_version, "10.13");
    EXPECT_EQ(packaging.macos_disk_image.window_size.width, 660u);
    EXPECT_EQ(packaging.macos_disk_image.window_size.height, 400u);
    EXPECT_EQ(packaging.macos_disk_image.app_position.x, 180u);
    EXPECT_EQ(packaging.macos_disk_image.app_position.y, 170u);
    EXPECT_EQ(packaging.macos_disk_image.applications_folder_position.x, 480u);
    EXPECT_EQ(packaging.macos_disk_image.applications_folder_position.y, 170u);
    EXPECT_EQ(packaging.ios_minimum_system_version, "15.0");
    EXPECT_EQ(packaging.android_min_sdk_version, 24u);
    // Three packaging flags are set besides the runtime source's.
    const int set_flags = packaging.active + packaging.create_updater_artifacts +
                          packaging.use_local_tools_dir + packaging.windows_allow_downgrades +
                          packaging.macos_hardened_runtime;
    EXPECT_EQ(set_flags, 3);
    EXPECT_FALSE(packaging.publisher || packaging.homepage || packaging.resources ||
                 packaging.copyright || packaging.license || packaging.category ||
                 packaging.short_description || packaging.long_description ||
                 packaging.external_binaries);
}

TEST(AppContext, IdentityAndRemainingMembers) {
    const AppContext context = build_app_context(embedded_asset_table());
    const AppIdentity& identity = context.identity;
    EXPECT_EQ(identity.display_name, "Veltrane");
    EXPECT_EQ(identity.semantic_version, (platform::SemanticVersion{0, 1, 1, "", ""}));
    EXPECT_EQ(identity.authors, "");
    EXPECT_EQ(identity.app_description, "Veltrane desktop app: a native window onto the cloud app");
    EXPECT_EQ(identity.package_name, "veltrane-desktop");

    ASSERT_NE(context.asset_provider, nullptr);
    EXPECT_TRUE(context.asset_provider->get("/index.html").has_value());
    EXPECT_FALSE(context.application_icon.has_value());
    EXPECT_EQ(bridge_script_name(context.bridge_pattern), "brownfield");
    EXPECT_FALSE(context.plugin_page_scripts.has_value());
}

// The identity's name is a text of its own: changing the configuration's name in place, then
// dropping the configuration and the context it came in, leaves the identity's name as it was.
TEST(AppContext, IdentityOutlivesTheConfiguration) {
    auto original = std::make_unique<AppContext>(build_app_context(embedded_asset_table()));
    ASSERT_TRUE(original->configuration.display_name.has_value());
    std::string& configured = *original->configuration.display_name;
    EXPECT_NE(static_cast<const void*>(original->identity.display_name.data()),
              static_cast<const void*>(configured.data()));
    configured.assign("Renamed in the configuration, long enough to live on the heap");
    EXPECT_EQ(original->identity.display_name, "Veltrane");

    AppIdentity identity = std::move(original->identity);
    original.reset();
    EXPECT_EQ(identity.display_name, "Veltrane");
}

TEST(AppContext, IsBuiltOnAnotherThreadAndMovedOut) {
    std::optional<AppContext> moved;
    std::thread([&] { moved.emplace(build_app_context(embedded_asset_table())); }).join();
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->configuration.app_identifier, "app.veltrane.desktop");
    EXPECT_EQ(moved->asset_provider->get("/index.html")->size(), 252u);
}

TEST(AppContext, AVersionThatDoesNotParseEndsTheBuildWithTheUnwrapMessage) {
    try {
        build_app_identity("0.1");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "called `Result::unwrap()` on an `Err` value: unexpected end of input while "
                     "parsing patch version number");
    }
}

}  // namespace
}  // namespace veltrane
