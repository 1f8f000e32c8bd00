#include "platform/gtk/frame_reports.hpp"

#include <gtest/gtest.h>

namespace veltrane::platform::gtk {
namespace {

using namespace std::chrono_literals;

constexpr auto start = FrameReports::Clock::time_point{} + 100s;

TEST(FrameReports, ADecisionTakesTheReportOfItsAddressOnce) {
    FrameReports reports;
    reports.record("top https://app.test/next?q=1#part", start);
    reports.record("frame https://outside.test/inner", start);
    EXPECT_EQ(reports.take("https://outside.test/elsewhere", start), std::nullopt);
    EXPECT_EQ(reports.take("https://app.test/next?q=1#part", start), FramePlace::Top);
    EXPECT_EQ(reports.take("https://app.test/next?q=1#part", start), std::nullopt);
    EXPECT_EQ(reports.take("https://outside.test/inner", start), FramePlace::Inner);
}

TEST(FrameReports, UnclaimedReportsDoNotOutliveALaterClaimOrTheirTime) {
    FrameReports reports;
    // A navigation the page cancelled itself leaves its report behind.
    reports.record("top https://outside.test/cancelled", start);
    reports.record("frame https://app.test/x", start);
    EXPECT_EQ(reports.take("https://app.test/x", start), FramePlace::Inner);
    EXPECT_EQ(reports.take("https://outside.test/cancelled", start), std::nullopt);

    reports.record("top https://outside.test/late", start);
    EXPECT_EQ(reports.take("https://outside.test/late", start + 6s), std::nullopt);
}

TEST(FrameReports, MalformedMessagesAreIgnored) {
    FrameReports reports;
    for (const char* message : {"", "top", "topmost https://a.test/", "side https://a.test/"})
        reports.record(message, start);
    EXPECT_EQ(reports.take("https://a.test/", start), std::nullopt);
    EXPECT_EQ(reports.take("", start), std::nullopt);
}

TEST(FrameReports, APageCannotGrowTheQueueWithoutBound) {
    FrameReports reports;
    reports.record("top https://app.test/first", start);
    for (int i = 0; i < 1000; ++i)
        reports.record("top https://app.test/" + std::to_string(i), start);
    EXPECT_EQ(reports.take("https://app.test/first", start), std::nullopt);
    EXPECT_EQ(reports.take("https://app.test/999", start), FramePlace::Top);
}

}  // namespace
}  // namespace veltrane::platform::gtk
