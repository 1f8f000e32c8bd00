// Test programs whose resources the window icon loader cannot use: one with a monochrome icon
// group 32512, one with no icon group at all. Start-up goes on without an icon either way.
#include <gtest/gtest.h>

#include "src/context/window_icon.hpp"

namespace veltrane {
namespace {

TEST(ICON_FAILURE_SUITE, LoaderFailsWithTheSystemsErrorAndGivesNoIcon) {
    auto source = platform::make_window_icon_source();
    const auto icon = read_window_icon(*source);
    ASSERT_FALSE(icon);
    EXPECT_EQ(icon.error().code, EXPECTED_ERROR_CODE);
    EXPECT_EQ(icon.error().message.find(EXPECTED_MESSAGE), 0u) << icon.error().message;
    EXPECT_FALSE(load_default_window_icon());
}

}  // namespace
}  // namespace veltrane
