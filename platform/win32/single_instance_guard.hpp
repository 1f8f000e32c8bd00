#pragma once

#include <windows.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace veltrane::platform::win32 {

// The system objects that keep one running copy per application identifier: a mutex named
// "<identifier>-sim", and in the copy that holds it a hidden window "<identifier>-siw" of the
// class "<identifier>-sic" that receives the later launches' WM_COPYDATA messages.
class SingleInstanceGuard {
  public:
    // Called on the main thread with each WM_COPYDATA message's type and payload.
    using Receiver = std::function<void(std::uint64_t type, std::span<const std::uint8_t>)>;

    enum class Role {
        // This process holds the mutex and the guard window.
        First,
        // The mutex exists but its holder has no guard window: this process goes on alone.
        Independent,
    };

    // Takes the mutex. When another copy holds it and has its guard window, sends that copy
    // this launch's working directory and arguments and ends the process with exit code 0.
    // An error, with the system's text, when the mutex cannot be created, or when this copy
    // holds it but cannot make its guard window: a copy that later launches cannot find must
    // not run as the first one. Nothing is kept then. Test builds fail on the faults
    // "guard-class" and "guard-window" (platform/test_fault.hpp).
    static std::expected<std::unique_ptr<SingleInstanceGuard>, Error> acquire(
        std::wstring_view identifier, Receiver receiver);
    ~SingleInstanceGuard();

    Role role() const { return window_ ? Role::First : Role::Independent; }
    HWND window() const { return window_; }
    // Releases and closes the mutex, destroys the window and unregisters its class; the next
    // launch is a first copy.
    void release();

  private:
    SingleInstanceGuard() = default;
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);

    HANDLE mutex_ = nullptr;
    HWND window_ = nullptr;
    std::wstring class_name_;
    Receiver receiver_;
};

// This launch's working directory (empty when it cannot be determined) and command-line
// arguments, the program path first, encoded as a second-launch payload.
std::string current_launch_payload();

}  // namespace veltrane::platform::win32
