#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/gtk/web_extension/top_request_gate.hpp"

namespace veltrane::platform::gtk::web_extension {
namespace {

constexpr std::string_view app_host = "app.veltrane.cloud";
constexpr std::string_view dashboard = "https://app.veltrane.cloud/dashboard";

struct Case {
    std::string_view what;
    OutgoingRequest request;
    bool stopped;
};

const Case cases[] = {
    // The engine's destination decides wherever it gives one.
    {"top document outside", {"https://example.com/x", "document", dashboard}, true},
    {"top document, a frame's target=_top form",
     {"https://example.com/submit", "document", dashboard},
     true},
    {"top redirect hop outside",
     {"https://example.com/bounced", "document", "https://app.veltrane.cloud/go"},
     true},
    {"top document of the app", {"https://app.veltrane.cloud/page", "document", dashboard}, false},
    {"top document of a kept sign-in page",
     {"https://login.live.com/oauth", "document", dashboard},
     false},
    {"top document to a blocked scheme", {"ftp://example.com/x", "document", dashboard}, true},
    {"outside frame", {"https://example.com/ad", "iframe", dashboard}, false},
    {"outside frame at the top frame's address",
     {"https://example.com/x", "iframe", "https://example.com/x"},
     false},
    {"outside script", {"https://example.com/a.js", "script", dashboard}, false},
    {"outside fetch", {"https://example.com/api", "empty", dashboard}, false},
    // Without a destination (an http origin that is not trustworthy) only the top frame's
    // own address counts as its document.
    {"plain http top document outside",
     {"http://example.com/x", std::nullopt, "http://example.com/x"},
     true},
    {"plain http frame or image outside", {"http://example.com/x", std::nullopt, dashboard}, false},
    {"plain http top document of the app",
     {"http://app.veltrane.cloud/", std::nullopt, "http://app.veltrane.cloud/"},
     false},
    {"no top frame address yet", {"http://example.com/x", std::nullopt, ""}, false},
    {"unparsable address", {"https://exa mple.com/", "document", dashboard}, false},
};

TEST(TopRequestGate, StopsOnlyTopDocumentsThatThePolicyDoesNotKeep) {
    for (const Case& c : cases)
        EXPECT_EQ(stops_request(c.request, app_host), c.stopped) << c.what;
}

TEST(TopRequestGate, WithoutTheHostNothingOfTheAppIsKept) {
    EXPECT_TRUE(stops_request({"https://app.veltrane.cloud/dashboard", "document", ""}, ""));
    EXPECT_FALSE(stops_request({"https://login.live.com/oauth", "document", ""}, ""));
}

}  // namespace
}  // namespace veltrane::platform::gtk::web_extension
