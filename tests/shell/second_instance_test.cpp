#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/second_instance.hpp"
#include "tests/support/fake_runtime.hpp"

namespace veltrane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::vector<std::string> later_launch_arguments = {"/usr/bin/veltrane",
                                                         "https://example.com/", "/tmp/file"};

TEST(SecondInstance, RestoresTheMainWindowBeforeFocusingIt) {
    fake::Application app;
    auto main = app.runtime->add_window("main");
    on_second_instance(app.handle, later_launch_arguments, "/home/ann");
    // Nothing from the later launch is opened or loaded.
    EXPECT_THAT(main->calls, ElementsAre("unminimize", "set_focus"));
}

TEST(SecondInstance, FailuresOfEitherStepAreIgnored) {
    fake::Application app;
    auto main = app.runtime->add_window("main");
    main->unminimize_error = platform::Error{"restore refused"};
    main->set_focus_error = platform::Error{"focus refused"};
    on_second_instance(app.handle, later_launch_arguments, "");
    EXPECT_THAT(main->calls, ElementsAre("unminimize", "set_focus"));
}

TEST(SecondInstance, WithoutMainWindowNothingHappens) {
    fake::Application app;
    auto other = app.runtime->add_window("settings");
    on_second_instance(app.handle, later_launch_arguments, "/home/ann");
    EXPECT_THAT(other->calls, IsEmpty());
    EXPECT_FALSE(find_main_window(app.handle).has_value());
}

TEST(SecondInstance, FindsTheMainWindowByItsLabel) {
    fake::Application app;
    app.runtime->add_window("settings");
    auto main = app.runtime->add_window("main");
    auto found = find_main_window(app.handle);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(&found->window(), main.get());
}

}  // namespace
}  // namespace veltrane
