#include "platform/startup_thread.hpp"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/test_fault.hpp"

namespace veltrane::platform {

namespace {

struct ThreadOrder {
    std::string name;
    std::function<void()> work;
    ThreadEnd end;
};

void* thread_main(void* parameter) {
    auto& order = *static_cast<ThreadOrder*>(parameter);
    // Linux keeps 15 bytes of a thread's name; naming is a debugging aid only.
    pthread_setname_np(pthread_self(), order.name.substr(0, 15).c_str());
    order.end = run_to_end(order.work);
    return nullptr;
}

std::unexpected<Error> system_error(int code) {
    return std::unexpected(
        Error{std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"});
}

}  // namespace

std::expected<ThreadEnd, Error> run_startup_thread(std::string_view name,
                                                   std::function<void()> work) {
    ThreadOrder order{.name = std::string(name), .work = std::move(work)};
    if (injected_fault("thread-create"))
        return system_error(EAGAIN);
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes))
        return system_error(error);
    int error = pthread_attr_setstacksize(&attributes, startup_thread_stack_size);
    pthread_t thread;
    if (!error)
        error = pthread_create(&thread, &attributes, thread_main, &order);
    pthread_attr_destroy(&attributes);
    if (error)
        return system_error(error);
    pthread_join(thread, nullptr);
    return order.end;
}

}  // namespace veltrane::platform
