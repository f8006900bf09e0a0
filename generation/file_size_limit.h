#pragma once

namespace tesmora {

// Past a file-size limit (ulimit -f) a write raises SIGXFSZ, which ends the
// process at once and without a word. Each program calls this at its start,
// so that such a write fails instead ("File too large") and the run reports
// it like any other file error. There is no such signal on Windows, so the
// Windows programs have nothing to call.
void IgnoreFileSizeSignal();

}  // namespace tesmora
