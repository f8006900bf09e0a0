#pragma once

#include <cstddef>
#include <functional>

// Heap bytes allocated at the worst moment of job, above what was live
// before it. Counted by the global operator new and delete that
// heap_counter.cpp replaces, so a benchmark links that file to use this.
std::size_t PeakHeapOf(const std::function<void()>& job);
