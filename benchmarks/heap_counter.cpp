#include "heap_counter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// Live and peak heap bytes, counted by the replaced global operator new and
// delete below. Each block carries its size in a header in front of it.
namespace {

std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
constexpr std::size_t HeaderSize = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + HeaderSize);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    liveBytes += size;
    peakBytes = std::max(peakBytes, liveBytes);
    return static_cast<char*>(block) + HeaderSize;
}

void Release(void* pointer) noexcept {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - HeaderSize;
    liveBytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

std::size_t PeakHeapOf(const std::function<void()>& job) {
    const std::size_t before = liveBytes;
    peakBytes = liveBytes;
    job();
    return peakBytes - before;
}
