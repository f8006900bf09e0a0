// The POSIX console of tesmora-tables: arguments and text are UTF-8 bytes.
#include "console.h"

#include <csignal>

#include "file_size_limit.h"

void Print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

int main(int argc, char** argv) {
    tesmora::IgnoreFileSizeSignal();
    // A reader that went away (| head, | true) then fails the write with
    // EPIPE, which the run reports as it reports a full disk, instead of
    // ending the run without a word and with its temporary files left.
    std::signal(SIGPIPE, SIG_IGN);
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
