// A build whose embedded icon group is absent or damaged starts without a window icon; the rest
// of the context is checked by the context's own tests, compiled into the same program.
#include <gtest/gtest.h>

#include "src/context/app_context.hpp"
#include "src/context/embedded_assets.hpp"

namespace veltrane {
namespace {

TEST(MissingWindowIcon, ContextHasNoWindowIcon) {
    EXPECT_FALSE(load_default_window_icon());
    const AppContext context = build_app_context(embedded_asset_table());
    EXPECT_FALSE(context.window_icon.has_value());
}

}  // namespace
}  // namespace veltrane
