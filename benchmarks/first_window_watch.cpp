// Starts a program pinned to one CPU and reports how long it took until a
// top-level X window with the given name was mapped; then ends the program.
// For windows that no probe can be loaded into (tesmora.exe under Wine).
//   first_window_watch CPU NAME TIMEOUT_S PROGRAM [ARGUMENT...]
// Prints the milliseconds on stdout; exit status 1 when no such window came.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sched.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double NowSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

bool HasName(Display* display, Window window, const char* name) {
    char* text = nullptr;
    bool same = false;
    if (XFetchName(display, window, &text) && text != nullptr) {
        same = std::strcmp(text, name) == 0;
        XFree(text);
    }
    return same;
}

// The window or one of its children (a window manager may have put a frame
// around it) has the name.
bool NamedWithin(Display* display, Window window, const char* name, int depth = 0) {
    if (HasName(display, window, name)) return true;
    if (depth >= 2) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned k = 0; k < count && !found; ++k) {
        found = NamedWithin(display, children[k], name, depth + 1);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s CPU NAME TIMEOUT_S PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const int cpu = std::atoi(argv[1]);
    const char* name = argv[2];
    const double timeout = std::atof(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_window_watch: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = NowSeconds();
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    double shown = -1;
    const int fd = ConnectionNumber(display);
    while (shown < 0 && NowSeconds() - start < timeout) {
        while (XPending(display) && shown < 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && NamedWithin(display, event.xmap.window, name)) {
                shown = NowSeconds() - start;
            }
        }
        if (shown >= 0) break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 20000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    if (shown < 0) {
        std::fprintf(stderr, "first_window_watch: no window named %s within %g s\n", name, timeout);
        return 1;
    }
    std::printf("%.3f\n", shown * 1000.0);
    return 0;
}
