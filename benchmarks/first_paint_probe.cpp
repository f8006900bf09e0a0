// Preloaded (LD_PRELOAD) into a Qt Widgets program by
// window_startup_perftest: notes when the first window has been painted,
// waits until the program is idle, reads its memory, writes both to the
// file named by TESMORA_PROBE_OUT and ends the program. The clock starts at
// TESMORA_PROBE_T0_NS (CLOCK_MONOTONIC, taken by the launcher just before
// it started the program).
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int IdleMilliseconds = 1000;

long long NowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// A field of a /proc file such as smaps_rollup, in KiB; -1 when missing.
long long ProcField(const char* file, const char* field) {
    std::FILE* in = std::fopen(file, "r");
    if (in == nullptr) return -1;
    char line[256];
    long long value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, in) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::atoll(line + length + 1);
            break;
        }
    }
    std::fclose(in);
    return value;
}

class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            painted_ = true;
            // Runs once this paint and its flush to the screen are done.
            QTimer::singleShot(0, this, [this] {
                firstPaint_ = NowNanoseconds();
                QTimer::singleShot(IdleMilliseconds, this, [this] { Report(); });
            });
        }
        return false;
    }

private:
    void Report() {
        const char* t0 = std::getenv("TESMORA_PROBE_T0_NS");
        const char* out = std::getenv("TESMORA_PROBE_OUT");
        if (t0 != nullptr && out != nullptr) {
            if (std::FILE* file = std::fopen(out, "w")) {
                // Private pages are the program's alone, whatever else runs.
                const char* rollup = "/proc/self/smaps_rollup";
                std::fprintf(file, "first_paint_ns %lld\nrss_kib %lld\nprivate_kib %lld\n",
                             firstPaint_ - std::atoll(t0), ProcField(rollup, "Rss"),
                             ProcField(rollup, "Private_Clean") + ProcField(rollup, "Private_Dirty"));
                std::fclose(file);
            }
        }
        QCoreApplication::quit();
    }

    bool painted_ = false;
    long long firstPaint_ = 0;
};

void InstallProbe() { qApp->installEventFilter(new FirstPaint(qApp)); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
