#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/webview_runtime_source.hpp"

namespace veltrane::platform::win32 {
namespace {

constexpr wchar_t variable[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

std::optional<std::wstring> environment_value() {
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(variable, value, 1024);
    if (length == 0) {
        return std::nullopt;
    }
    return std::wstring(value, length);
}

class WebviewRuntimeSourceTest : public testing::Test {
  protected:
    void SetUp() override { SetEnvironmentVariableW(variable, nullptr); }
    void TearDown() override { SetEnvironmentVariableW(variable, nullptr); }
};

TEST_F(WebviewRuntimeSourceTest, FixedFolderIsResolvedAgainstTheExecutablesFolder) {
    struct Case {
        std::string folder;
        std::wstring expected;
    };
    const Case cases[] = {
        {"runtime", L"C:\\Program Files\\Veltrane\\runtime"},
        {"fixed\\WebView2", L"C:\\Program Files\\Veltrane\\fixed\\WebView2"},
        {"D:\\shared\\WebView2", L"D:\\shared\\WebView2"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(apply_webview_runtime_source(FixedRuntime{c.folder},
                                                 L"C:\\Program Files\\Veltrane\\veltrane.exe"));
        EXPECT_EQ(environment_value(), c.expected) << c.folder;
    }
}

TEST_F(WebviewRuntimeSourceTest, EveryOtherFormLeavesTheEnvironmentUntouched) {
    const WebviewRuntimeSource forms[] = {SkipRuntime{}, DownloadBootstrapper{},
                                          EmbedBootstrapper{}, OfflineInstaller{}};
    for (const auto& form : forms) {
        ASSERT_TRUE(apply_webview_runtime_source(form, L"C:\\app\\veltrane.exe"));
        EXPECT_EQ(environment_value(), std::nullopt) << form.index();
    }
    SetEnvironmentVariableW(variable, L"C:\\chosen-by-the-user");
    ASSERT_TRUE(apply_webview_runtime_source(EmbedBootstrapper{}, L"C:\\app\\veltrane.exe"));
    EXPECT_EQ(environment_value(), L"C:\\chosen-by-the-user");
}

}  // namespace
}  // namespace veltrane::platform::win32
