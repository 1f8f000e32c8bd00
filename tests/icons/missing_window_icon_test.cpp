// A build whose embedded icon group is absent or damaged starts without a window icon.
#include <gtest/gtest.h>

#include "src/context/window_icon.hpp"

namespace veltrane {
namespace {

TEST(MISSING_ICON_GROUP_BUILD, LoaderGivesNoIcon) {
    EXPECT_FALSE(load_default_window_icon());
}

}  // namespace
}  // namespace veltrane
