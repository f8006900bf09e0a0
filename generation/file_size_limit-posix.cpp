#include "file_size_limit.h"

#include <csignal>

namespace tesmora {

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tesmora
