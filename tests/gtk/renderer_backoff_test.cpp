#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/gtk/renderer_backoff.hpp"

namespace veltrane::platform::gtk {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct End {
    milliseconds at;  // since the first end
    std::optional<RendererReload> expected;
};

void expect_series(const std::vector<End>& ends) {
    RendererBackoff backoff;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& end : ends) {
        SCOPED_TRACE(end.at.count());
        const auto reload = backoff.on_end(start + end.at);
        ASSERT_EQ(reload.has_value(), end.expected.has_value());
        if (reload) {
            EXPECT_EQ(reload->delay, end.expected->delay);
            EXPECT_EQ(reload->from_start_address, end.expected->from_start_address);
        }
    }
}

const RendererReload last_at_once{milliseconds(0), false};
const RendererReload start_after_1s{milliseconds(1000), true};
const RendererReload start_after_3s{milliseconds(3000), true};

TEST(RendererBackoff, ReloadsTheLastPageAtOnceThenTheStartAfterPausesThenGivesUp) {
    expect_series({{milliseconds(0), last_at_once},
                   {milliseconds(500), start_after_1s},
                   {milliseconds(2000), start_after_3s},
                   {milliseconds(6000), std::nullopt},
                   // Given up for as long as the ends keep coming.
                   {seconds(50), std::nullopt},
                   {seconds(100), std::nullopt}});
}

TEST(RendererBackoff, AQuietMinuteStartsANewSeries) {
    expect_series({{milliseconds(0), last_at_once},
                   {seconds(60), start_after_1s},
                   {seconds(121), last_at_once},
                   {seconds(122), start_after_1s},
                   {seconds(124), start_after_3s},
                   {seconds(130), std::nullopt},
                   {seconds(191), last_at_once}});
}

}  // namespace
}  // namespace veltrane::platform::gtk
