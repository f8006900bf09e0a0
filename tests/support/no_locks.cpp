// Preloaded (LD_PRELOAD) into a program under test: every flock fails as on a
// file system that takes no locks, which a test cannot count on finding.
#include <cerrno>

extern "C" int flock(int, int) {
    errno = ENOLCK;
    return -1;
}
