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
}

// The old report form named the frame; a message that says "frame" or "top" by itself decides
// nothing.
TEST(FrameReports, NoMessageButTheTopFramesAnnouncementMakesANavigationTheTopFrames) {
    FrameReports reports;
    for (const char* message :
         {"", "top https://a.test/", "frame https://a.test/", "navigate", "navigatehttps://a.test/",
          "activation", "activation top ", "activation frame https://a.test/"})
        reports.record(message, start);
    EXPECT_FALSE(reports.take_top_navigation("https://a.test/", start));
    EXPECT_FALSE(reports.take_top_navigation("", start));
    EXPECT_FALSE(reports.last_activation_in_top(start));
}

TEST(FrameReports, APageCannotGrowTheQueueWithoutBound) {
    FrameReports reports;
    reports.record("navigate https://app.test/first", start);
    for (int i = 0; i < 1000; ++i)
        reports.record("navigate https://app.test/" + std::to_string(i), start);
    EXPECT_FALSE(reports.take_top_navigation("https://app.test/first", start));
    EXPECT_TRUE(reports.take_top_navigation("https://app.test/999", start));
}

TEST(FrameReports, TheLatestRecentActivationSaysWhetherTheUserActedInTheTopFrame) {
    struct Case {
        const char* what;
        std::vector<const char*> activations;
        std::chrono::seconds later;
        bool in_top;
    };
    const Case cases[] = {
        {"none yet", {}, 0s, false},
        {"top", {"activation top"}, 0s, true},
        {"top, a little later", {"activation top"}, 5s, true},
        {"top, too long ago", {"activation top"}, 6s, false},
        {"frame", {"activation frame"}, 0s, false},
        {"top, then a frame", {"activation top", "activation frame"}, 0s, false},
        {"a frame, then top", {"activation frame", "activation top"}, 0s, true},
    };
    for (const Case& c : cases) {
        FrameReports reports;
        for (const char* activation : c.activations)
            reports.record(activation, start);
        EXPECT_EQ(reports.last_activation_in_top(start + c.later), c.in_top) << c.what;
    }
}

}  // namespace
}  // namespace veltrane::platform::gtk
