#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/startup_thread.hpp"

namespace veltrane::platform {
namespace {

// The caller reports a panic with the exception's own text, so the text must survive the catch.
TEST(StartupThreadWork, EndsWithTheTextOfWhatItThrew) {
    struct Case {
        const char* what;
        std::function<void()> work;
        bool panicked;
        std::string panic_text;
    };
    const Case cases[] = {
        {"finishes", [] {}, false, ""},
        {"a standard exception",
         [] { throw std::runtime_error("called `Result::unwrap()` on an `Err` value: bad"); }, true,
         "called `Result::unwrap()` on an `Err` value: bad"},
        {"a standard exception without text", [] { throw std::bad_function_call(); }, true,
         std::bad_function_call().what()},
        {"anything else", [] { throw 42; }, true, "an exception of unknown type"},
    };
    for (const auto& c : cases) {
        const ThreadEnd end = run_to_end(c.work);
        EXPECT_EQ(end.panicked, c.panicked) << c.what;
        EXPECT_EQ(end.panic_text, c.panic_text) << c.what;
    }
}

}  // namespace
}  // namespace veltrane::platform
