#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/url/url.hpp"

namespace veltrane::url {
namespace {

bool system_has_icu() {
    HMODULE icu = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (icu) {
        FreeLibrary(icu);
    }
    return icu != nullptr;
}

TEST(WindowsIdna, AsciiHostsNeedNoSystemIcu) {
    struct Case {
        const char* input;
        const char* host;
    };
    const Case cases[] = {
        {"https://App.Veltrane.Cloud/dashboard", "app.veltrane.cloud"},
        {"https://xn--mnchen-3ya.example/", "xn--mnchen-3ya.example"},
        {"http://127.0.0.1:47811/", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        const auto url = Url::parse(c.input);
        ASSERT_TRUE(url.has_value()) << c.input;
        EXPECT_EQ(url->host_str(), c.host) << c.input;
    }
}

TEST(WindowsIdna, NonAsciiHostsGoThroughTheSystemIcu) {
    const auto url = Url::parse("https://münchen.example/");
    if (system_has_icu()) {
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->host_str(), "xn--mnchen-3ya.example");
    } else {
        ASSERT_FALSE(url.has_value());
        EXPECT_EQ(url.error(), ParseError::IdnaError);
    }
}

}  // namespace
}  // namespace veltrane::url
