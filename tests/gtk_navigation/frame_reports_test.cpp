#include "platform/gtk/frame_reports.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrane::platform::gtk {
namespace {

using namespace std::chrono_literals;

constexpr auto start = FrameReports::Clock::time_point{} + 100s;

TEST(FrameReports, ADecisionTakesTheTopFramesAnnouncementOfItsAddressOnce) {
    FrameReports reports;
    reports.record("navigate https://app.test/next?q=1#part", start);
    EXPECT_FALSE(reports.take_top_navigation("https://outside.test/elsewhere", start));
    EXPECT_TRUE(reports.take_top_navigation("https://app.test/next?q=1#part", start));
    EXPECT_FALSE(reports.take_top_navigation("https://app.test/next?q=1#part", start));
}

TEST(FrameReports, UnclaimedAnnouncementsDoNotOutliveALaterClaimOrTheirTime) {
    FrameReports reports;
    // A navigation the page cancelled itself leaves its announcement behind.
    reports.record("navigate https://outside.test/cancelled", start);
    reports.record("navigate https://app.test/x", start);
    EXPECT_TRUE(reports.take_top_navigation("https://app.test/x", start));
    EXPECT_FALSE(reports.take_top_navigation("https://outside.test/cancelled", start));

    reports.record("navigate https://outside.test/late", start);
    EXPECT_FALSE(reports.take_top_navigation("https://outside.test/late", start + 6s));

    // A navigation started twice is one.
    reports.record("navigate https://app.test/twice", start);
    reports.record("navigate https://app.test/twice", start);
    EXPECT_TRUE(reports.take_top_navigation("https://app.test/twice", start));
    EXPECT_FALSE(reports.take_top_navigation("https://app.test/twice", start));
}

// The old report forms named the frame; a message that says "frame" or "top" by itself decides
// nothing.
TEST(FrameReports, NoMessageButTheTopFramesAnnouncementMakesANavigationTheTopFrames) {
    FrameReports reports;
    for (const char* message :
         {"", "top https://a.test/", "frame https://a.test/", "navigate", "navigatehttps://a.test/",
          "activation", "activation top", "activation top link", "activation top link ",
          "leaving frame", "activation frame https://a.test/", "activation top https://a.test/"})
        reports.record(message, start);
    EXPECT_FALSE(reports.take_top_navigation("https://a.test/", start));
    EXPECT_FALSE(reports.take_top_navigation("", start));
    EXPECT_FALSE(reports.take_activation("https://a.test/", start));
    EXPECT_FALSE(reports.take_activation("", start));
}

TEST(FrameReports, APageCannotGrowTheQueueWithoutBound) {
    FrameReports reports;
    reports.record("navigate https://app.test/first", start);
    for (int i = 0; i < 1000; ++i)
        reports.record("navigate https://app.test/" + std::to_string(i), start);
    EXPECT_FALSE(reports.take_top_navigation("https://app.test/first", start));
    EXPECT_TRUE(reports.take_top_navigation("https://app.test/999", start));
}

// An activation explains a navigation to the very address the user's link or form leads to,
// once; the top frame's take only the top frame's document's activations.
TEST(FrameReports, AnActivationExplainsOneNavigationToItsOwnAddress) {
    struct Case {
        const char* what;
        const char* report;
        const char* address;
        std::chrono::seconds later;
        bool top, any;
    };
    const Case cases[] = {
        {"top link", "activation top link mailto:a@x.test", "mailto:a@x.test", 0s, true, true},
        {"top link, other address", "activation top link mailto:a@x.test", "mailto:b@x.test", 0s,
         false, false},
        {"top link, a longer address", "activation top link mailto:a@x.test",
         "mailto:a@x.test?subject=x", 0s, false, false},
        {"top link, too long ago", "activation top link tel:+1555", "tel:+1555", 6s, false, false},
        {"top link, a little later", "activation top link tel:+1555", "tel:+1555", 5s, true, true},
        {"frame link", "activation frame link https://o.test/x", "https://o.test/x", 0s, false,
         true},
        {"top form, its data in the query", "activation top form mailto:f@x.test",
         "mailto:f@x.test?invoice=42", 0s, true, true},
        {"top form, its action's own query replaced", "activation top form https://o.test/s?a=1",
         "https://o.test/s?q=2", 0s, true, true},
        {"top form, another path", "activation top form https://o.test/s", "https://o.test/t?q=2",
         0s, false, false},
        {"frame form", "activation frame form https://o.test/s", "https://o.test/s?q=1", 0s, false,
         true},
    };
    for (const Case& c : cases) {
        FrameReports top_reports, any_reports;
        top_reports.record(c.report, start);
        any_reports.record(c.report, start);
        EXPECT_EQ(top_reports.take_top_activation(c.address, start + c.later), c.top) << c.what;
        EXPECT_EQ(any_reports.take_activation(c.address, start + c.later), c.any) << c.what;
        EXPECT_FALSE(any_reports.take_activation(c.address, start + c.later))
            << c.what << ", again";
    }
}

// A navigation announced by the top frame is no activation, and an activation no announcement.
TEST(FrameReports, AnnouncementsAndActivationsAreApart) {
    FrameReports reports;
    reports.record("navigate https://o.test/x", start);
    EXPECT_FALSE(reports.take_activation("https://o.test/x", start));
    reports.record("activation top link https://o.test/y", start);
    EXPECT_FALSE(reports.take_top_navigation("https://o.test/y", start));
}

TEST(FrameReports, AFrameThatGoesTaintsTheUsersPressUntilTheNext) {
    struct Case {
        const char* what;
        std::vector<const char*> reports;
        bool tainted;
    };
    const Case cases[] = {
        {"nothing yet", {}, false},
        {"a press", {"activation top"}, false},
        {"a press, then a frame goes", {"activation top", "leaving frame"}, true},
        {"a frame goes, then a press in a frame", {"leaving frame", "activation frame"}, false},
        {"a frame goes, then a link's activation",
         {"leaving frame", "activation top link https://a.test/"},
         true},
        {"the old word for it", {"activation top", "leaving"}, false},
    };
    for (const Case& c : cases) {
        FrameReports reports;
        for (const char* report : c.reports)
            reports.record(report, start);
        EXPECT_EQ(reports.frame_left_since_activation(), c.tainted) << c.what;
    }
}

}  // namespace
}  // namespace veltrane::platform::gtk
