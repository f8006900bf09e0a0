// The POSIX console of tesmora-tables: arguments and text are UTF-8 bytes.
#include "console.h"

#include <csignal>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "file_size_limit.h"

void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

void MapLargeBlocks() {
#ifdef __GLIBC__
    // A family's reports are megabytes each, made on many threads: glibc
    // would keep such blocks in each thread's heap once freed (its threshold
    // for mapping them rises with the first one freed), and the family held
    // twice its window of reports. Mapped, they go back when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

int main(int argc, char** argv) {
    tesmora::IgnoreFileSizeSignal();
    // A reader that went away (| head, | true) then fails the write with
    // EPIPE, which the run reports as it reports a full disk, instead of
    // ending the run without a word and with its temporary files left.
    std::signal(SIGPIPE, SIG_IGN);
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
