// The program's global allocation functions: an allocation that cannot be satisfied ends the
// process at once with "memory allocation of N bytes failed" on standard error, through the
// system's fail-fast path, instead of throwing std::bad_alloc into code that could not
// recover from it. The nothrow forms keep their contract and answer null.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#include <windows.h>
#endif

namespace {

// Writes the line without allocating and without the formatting functions of stdio.
[[noreturn]] void stop_out_of_memory(std::size_t size) noexcept {
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + size % 10);
        size /= 10;
    } while (size != 0);
    char line[64] = "memory allocation of ";
    std::size_t length = sizeof("memory allocation of ") - 1;
    while (count > 0)
        line[length++] = digits[--count];
    for (const char c : " bytes failed\n") {
        if (c != '\0')
            line[length++] = c;
    }
    std::fwrite(line, 1, length, stderr);
    std::fflush(stderr);
#ifdef _WIN32
    RaiseFailFastException(nullptr, nullptr, 0);
    __builtin_unreachable();
#else
    std::abort();
#endif
}

void* allocate(std::size_t size) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) noexcept {
    const auto align = static_cast<std::size_t>(alignment);
    if (size == 0)
        size = 1;
#ifdef _WIN32
    return _aligned_malloc(size, align);
#else
    void* block = nullptr;
    return posix_memalign(&block, align < sizeof(void*) ? sizeof(void*) : align, size) == 0
               ? block
               : nullptr;
#endif
}

void release_aligned(void* block) noexcept {
#ifdef _WIN32
    _aligned_free(block);
#else
    std::free(block);
#endif
}

void* allocate_or_stop(std::size_t size) noexcept {
    if (void* block = allocate(size))
        return block;
    stop_out_of_memory(size);
}

void* allocate_aligned_or_stop(std::size_t size, std::align_val_t alignment) noexcept {
    if (void* block = allocate_aligned(size, alignment))
        return block;
    stop_out_of_memory(size);
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate_or_stop(size);
}
void* operator new[](std::size_t size) {
    return allocate_or_stop(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_aligned_or_stop(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_aligned_or_stop(size, alignment);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment);
}

void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    release_aligned(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    release_aligned(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    release_aligned(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    release_aligned(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release_aligned(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release_aligned(block);
}
