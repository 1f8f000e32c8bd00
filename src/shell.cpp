#include "src/shell.hpp"

#include <functional>
#include <optional>

#include "platform/app.hpp"
#include "platform/fatal.hpp"
#include "platform/opener.hpp"
#include "platform/single_instance.hpp"
#include "platform/startup_thread.hpp"
#include "src/context/app_context.hpp"
#include "src/context/embedded_assets.hpp"
#include "src/main_window.hpp"
#include "src/second_instance.hpp"
#include "src/test_faults.hpp"

namespace veltrane {

namespace {

constexpr std::string_view startup_thread_name = "app-context";

AppContext build_context_on_startup_thread() {
    std::optional<AppContext> context;
    std::function<void()> work = [&context] {
        context.emplace(build_app_context(embedded_asset_table()));
    };
    auto end = platform::run_startup_thread(startup_thread_name, with_test_faults(std::move(work)));
    if (!end)
        platform::fatal_stop("unable to create thread with 8MiB stack", end.error().description);
    if (end->panicked)
        platform::fatal_stop("the generated context panicked during creation", end->panic_text);
    return std::move(*context);
}

}  // namespace

void run_shell() {
    platform::Builder builder;
    builder.plugin(platform::opener::init());
    builder.plugin(platform::single_instance::init(on_second_instance));
    builder.setup(create_main_window);
    add_test_faults(builder);

    AppContext context = build_context_on_startup_thread();
    auto app = std::move(builder).build(std::move(context));
    if (!app)
        platform::fatal_stop("error while running Veltrane", app.error().description);
    app->run();
}

}  // namespace veltrane
