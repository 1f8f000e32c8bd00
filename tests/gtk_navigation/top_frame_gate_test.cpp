#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/gtk/web_extension/top_frame_gate.hpp"

namespace veltrane::platform::gtk::web_extension {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view app_host = "app.veltrane.cloud";
constexpr std::string_view dashboard = "https://app.veltrane.cloud/dashboard";
constexpr auto start = TopFrameGate::Clock::time_point{} + 100s;

// A gate that has heard the top page announce these addresses and the window expect these.
TopFrameGate gate_with(const std::vector<std::string_view>& announced,
                       const std::vector<std::string_view>& window_loads) {
    TopFrameGate gate{std::string(app_host)};
    for (auto address : announced)
        gate.announce(std::string(address), start);
    for (auto address : window_loads)
        gate.expect_window_load(std::string(address), start);
    return gate;
}

TEST(TopFrameGate, KnowsTheTopFramesDocumentByTheEnginesWord) {
    struct Case {
        std::string_view what;
        OutgoingRequest request;
        bool top;
    };
    const Case cases[] = {
        {"destination document", {"https://example.com/x", "document", dashboard}, true},
        {"destination iframe at the top frame's address",
         {"https://example.com/x", "iframe", "https://example.com/x"},
         false},
        {"script", {"https://example.com/a.js", "script", dashboard}, false},
        // Without a destination (an http origin that is not trustworthy) only the top frame's
        // own address, or a hop away from it, counts as its document.
        {"no destination, the top frame's address",
         {"http://example.com/x", std::nullopt, "http://example.com/x"},
         true},
        {"no destination, a hop from the top frame's address",
         {"http://example.com/y", std::nullopt, "http://example.com/x", "http://example.com/x"},
         true},
        {"no destination, elsewhere", {"http://example.com/x", std::nullopt, dashboard}, false},
        {"no top frame address yet", {"http://example.com/x", std::nullopt, ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_top_document_request(c.request), c.top) << c.what;
}

// What explains the top frame's first request decides with the policy whether it leaves.
TEST(TopFrameGate, TheTopFramesDocumentLeavesOnlyForTheTopPageAndOnlyWhereThePolicyKeepsIt) {
    struct Case {
        std::string_view what;
        std::vector<std::string_view> announced, window_loads;
        std::string_view address;
        std::chrono::seconds later;
        bool stopped;
    };
    const Case cases[] = {
        {"the page's own, of the app",
         {"https://app.veltrane.cloud/page"},
         {},
         "https://app.veltrane.cloud/page",
         0s,
         false},
        {"the page's own, a kept sign-in page",
         {"https://login.live.com/oauth"},
         {},
         "https://login.live.com/oauth",
         0s,
         false},
        {"the window's own",
         {},
         {"https://app.veltrane.cloud/dashboard"},
         "https://app.veltrane.cloud/dashboard",
         0s,
         false},
        {"nobody's: a frame's target=_top link to the app",
         {},
         {},
         "https://app.veltrane.cloud/page",
         0s,
         true},
        {"another address than the one announced",
         {"https://app.veltrane.cloud/a"},
         {},
         "https://app.veltrane.cloud/b",
         0s,
         true},
        {"announced too long ago",
         {"https://app.veltrane.cloud/page"},
         {},
         "https://app.veltrane.cloud/page",
         6s,
         true},
        {"the page's own, outside",
         {"https://example.com/x"},
         {},
         "https://example.com/x",
         0s,
         true},
        {"the page's own, a blocked scheme",
         {"ftp://example.com/x"},
         {},
         "ftp://example.com/x",
         0s,
         true},
        {"unparsable: the engine sends nothing", {}, {}, "https://exa mple.com/", 0s, false},
    };
    for (const Case& c : cases) {
        TopFrameGate gate = gate_with(c.announced, c.window_loads);
        EXPECT_EQ(gate.stops_request({c.address, "document", dashboard}, start + c.later),
                  c.stopped)
            << c.what;
    }
}

TEST(TopFrameGate, AnExplanationIsTakenOnce) {
    TopFrameGate gate{std::string(app_host)};
    gate.announce("https://app.veltrane.cloud/page", start);
    EXPECT_FALSE(
        gate.stops_request({"https://app.veltrane.cloud/page", "document", dashboard}, start));
    EXPECT_TRUE(
        gate.stops_request({"https://app.veltrane.cloud/page", "document", dashboard}, start));
}

// A redirect hop follows only a load that started as the top page's own, and only to where the
// policy keeps the top frame.
TEST(TopFrameGate, RedirectHopsFollowTheirLoadsStart) {
    constexpr std::string_view go = "https://app.veltrane.cloud/go";
    struct Case {
        std::string_view what;
        bool own_start;
        std::string_view hop;
        bool stopped;
    };
    const Case cases[] = {
        {"own start, to the app", true, "https://app.veltrane.cloud/next", false},
        {"own start, to a kept page", true, "https://login.live.com/x", false},
        {"own start, outside", true, "https://example.com/x", true},
        {"own start, to file:", true, "file:///etc/passwd", true},
        {"a frame's start, to the app", false, "https://app.veltrane.cloud/next", true},
    };
    for (const Case& c : cases) {
        TopFrameGate gate{std::string(app_host)};
        if (c.own_start)
            gate.announce(std::string(go), start);
        gate.stops_request({go, "document", dashboard}, start);
        EXPECT_EQ(gate.stops_request({c.hop, "document", go, go}, start), c.stopped) << c.what;
    }
}

// Frames and subresources are the engine's to load: the gate keeps only the top frame.
TEST(TopFrameGate, OtherRequestsAreNeverStopped) {
    const OutgoingRequest requests[] = {
        {"https://example.com/ad", "iframe", dashboard},
        {"https://example.com/b", "iframe", dashboard, "https://example.com/a"},
        {"https://example.com/a.js", "script", dashboard},
        {"https://example.com/api", "empty", dashboard},
        {"http://example.com/x", std::nullopt, dashboard},
    };
    for (const OutgoingRequest& request : requests) {
        TopFrameGate gate{std::string(app_host)};
        EXPECT_FALSE(gate.stops_request(request, start)) << request.address;
    }
}

TEST(TopFrameGate, TheTopDocumentIsLeftOnlyWhileADepartureOfItsOwnIsOnItsWay) {
    TopFrameGate gate{std::string(app_host)};
    EXPECT_FALSE(gate.may_leave(start));
    gate.announce("https://app.veltrane.cloud/page", start);
    EXPECT_TRUE(gate.may_leave(start + 5s));
    EXPECT_FALSE(gate.may_leave(start + 6s));
    gate.expect_window_load("https://app.veltrane.cloud/dashboard", start);
    EXPECT_TRUE(gate.may_leave(start));
}

// A page that moves within itself (history.pushState) announced it as a navigation, which then
// never leaves: it explains no departure after.
TEST(TopFrameGate, AMoveWithinTheDocumentExplainsNoDepartureAfter) {
    TopFrameGate gate{std::string(app_host)};
    gate.announce("https://app.veltrane.cloud/dashboard#invoices", start);
    gate.top_document_moved("https://app.veltrane.cloud/dashboard#invoices", start);
    EXPECT_FALSE(gate.may_leave(start));
}

// The window's own notice has no frames and is left by its own link, which the engine does not
// announce (the page has no origin of its own).
TEST(TopFrameGate, APageOfTheWindowsOwnMayBeLeftUntilTheNextLoad) {
    TopFrameGate gate{std::string(app_host)};
    gate.expect_window_load("about:blank", start);
    gate.local_document_starts("about:blank", start);
    EXPECT_TRUE(gate.accepts_top_document("about:blank"));
    EXPECT_TRUE(gate.may_leave(start + 60s));
    EXPECT_FALSE(gate.stops_request(
        {"https://app.veltrane.cloud/dashboard", "document", "about:blank"}, start + 60s));
    EXPECT_FALSE(gate.may_leave(start + 120s));
    EXPECT_TRUE(gate.stops_request(
        {"https://app.veltrane.cloud/dashboard", "document", "about:blank"}, start + 120s));
}

// A local document makes no request: once it has taken the top frame, it stays only if the top
// page or the window asked for it.
TEST(TopFrameGate, ALocalDocumentStaysOnlyForTheTopPageOrTheWindow) {
    struct Case {
        std::string_view what;
        std::vector<std::string_view> announced, window_loads;
        std::string_view starts, document;
        bool accepted;
    };
    const Case cases[] = {
        {"nobody's about:blank", {}, {}, "about:blank", "about:blank", false},
        {"nobody's about:srcdoc", {}, {}, "about:srcdoc", "about:srcdoc", false},
        {"a frame's blob: page while the top page announced its own",
         {"blob:https://app.veltrane.cloud/1"},
         {},
         "blob:https://example.com/2",
         "blob:https://example.com/2",
         false},
        {"the top page's blob: page",
         {"blob:https://app.veltrane.cloud/1"},
         {},
         "blob:https://app.veltrane.cloud/1",
         "blob:https://app.veltrane.cloud/1",
         true},
        {"the window's about:blank", {}, {"about:blank"}, "about:blank", "about:blank", true},
        {"another document than the one that started",
         {"about:blank"},
         {},
         "about:blank",
         "about:srcdoc",
         false},
    };
    for (const Case& c : cases) {
        TopFrameGate gate = gate_with(c.announced, c.window_loads);
        gate.local_document_starts(c.starts, start);
        EXPECT_EQ(gate.accepts_top_document(c.document), c.accepted) << c.what;
    }
}

TEST(TopFrameGate, TheFirstEmptyDocumentAndWebDocumentsAreTakenAsTheyCome) {
    TopFrameGate gate{std::string(app_host)};
    EXPECT_TRUE(gate.accepts_top_document("about:blank"));
    EXPECT_TRUE(gate.accepts_top_document("https://app.veltrane.cloud/dashboard"));
}

// An unasked document's own navigations explain nothing, until the window loads the app again.
TEST(TopFrameGate, AnUnaskedDocumentExplainsNothingUntilTheWindowsNextLoad) {
    TopFrameGate gate{std::string(app_host)};
    gate.local_document_starts("about:blank", start);
    ASSERT_FALSE(gate.accepts_top_document("about:blank"));
    gate.announce("https://example.com/phished", start);
    EXPECT_FALSE(gate.may_leave(start));
    gate.expect_window_load("https://app.veltrane.cloud/dashboard", start);
    EXPECT_TRUE(gate.may_leave(start));
    EXPECT_FALSE(gate.stops_request(
        {"https://app.veltrane.cloud/dashboard", "document", "about:blank"}, start));
    EXPECT_TRUE(gate.accepts_top_document("https://app.veltrane.cloud/dashboard"));
    gate.announce("https://app.veltrane.cloud/page", start);
    EXPECT_TRUE(gate.may_leave(start));
}

// A blob: page is a local document that the engine still fetches, once its load has started.
TEST(TopFrameGate, AnExplainedLocalDocumentsRequestLeavesWithIt) {
    constexpr std::string_view blob = "blob:https://app.veltrane.cloud/1";
    TopFrameGate gate{std::string(app_host)};
    gate.announce(std::string(blob), start);
    gate.local_document_starts(blob, start);
    EXPECT_FALSE(gate.stops_request({blob, std::nullopt, blob}, start));
    gate.local_document_starts("blob:https://example.com/2", start);
    EXPECT_TRUE(gate.stops_request(
        {"blob:https://example.com/2", std::nullopt, "blob:https://example.com/2"}, start));
}

TEST(TopFrameGate, WithoutTheHostNothingOfTheAppIsKept) {
    TopFrameGate gate{""};
    gate.announce("https://app.veltrane.cloud/dashboard", start);
    EXPECT_TRUE(
        gate.stops_request({"https://app.veltrane.cloud/dashboard", "document", ""}, start));
    gate.announce("https://login.live.com/oauth", start);
    EXPECT_FALSE(gate.stops_request({"https://login.live.com/oauth", "document", ""}, start));
}

}  // namespace
}  // namespace veltrane::platform::gtk::web_extension
