#pragma once

#include <cstddef>
#include <functional>

namespace tesmora {

// How the report may use more cores: the front end hands one down (the
// command line runs the tasks on its threads), and without one everything
// runs on the calling thread, as on the page. It calls task(k) for
// k = 0 ... count - 1, each once, in any order, and returns when all have
// ended. Each task writes only its own results: the figures are the same
// bits whoever runs them.
using ParallelRunner = std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;

}  // namespace tesmora
