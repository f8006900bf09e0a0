// The POSIX console of tesmora-tables: arguments and text are UTF-8 bytes.
#include "console.h"

#include "file_size_limit.h"
#include "temporary_files.h"

void Print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

int main(int argc, char** argv) {
    tesmora::IgnoreFileSizeSignal();
    tesmora::RemoveTemporaryFilesOnSignals();
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
