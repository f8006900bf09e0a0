// What an observer of a run sees: the converted inputs and every pulse, the
// same widths that the files hold, with or without the files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "pulse_record.h"
#include "table_files.h"
#include "run_error.h"
#include "test_support.h"

namespace {

using tesmora::ComputePulses;
using tesmora::GenerateTables;
using tesmora::RunError;
using tesmora::TableInputs;
using tesmora::testing::Capture;
using tesmora::testing::ListDirectory;
using tesmora::testing::TempDir;

struct Recorder : tesmora::PulseObserver {
    void Start(const TableInputs& in) override {
        inputs = in;
        ++starts;
    }
    void Pulse(std::int16_t i, double s, std::int16_t w) override {
        order.push_back(i);
        seconds.push_back(s);
        widths.push_back(w);
    }
    TableInputs inputs;
    int starts = 0;
    std::vector<int> order;
    std::vector<double> seconds;
    std::vector<int> widths;
};

TEST(PulseObserver, SeesTheConvertedInputsAndEveryPulseInOrder) {
    TempDir dir;
    Recorder seen;
    GenerateTables("50Hz", "20", "300.4", "219.5", dir.path(), &seen);
    EXPECT_EQ(seen.starts, 1);
    EXPECT_EQ(seen.inputs.frequency, 50);
    EXPECT_EQ(seen.inputs.pulses, 20);
    EXPECT_EQ(seen.inputs.udc, 300);
    EXPECT_EQ(seen.inputs.usin, 220);  // 219.5 goes to the even 220
    ASSERT_EQ(seen.order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(seen.order[i], i + 1);
    const std::vector<int> half{29, 86, 140, 191, 238, 279, 312, 338, 356, 365};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(seen.widths[i], half[i]);
        EXPECT_EQ(seen.widths[19 - i], half[i]);
    }
    // The unrounded width is in seconds and rounds to the written one.
    for (std::size_t i = 0; i < seen.seconds.size(); ++i) {
        EXPECT_NEAR(seen.seconds[i] * 1e6, seen.widths[i], 0.5);
    }
    // Slot 1 by hand: (220/300/2/pi/50) * (1 - cos(pi/20)), pi = 3.1415926.
    const double pi = 3.1415926;
    EXPECT_NEAR(seen.seconds[0], 220.0 / 300 / 2 / pi / 50 * (1 - std::cos(pi / 20)), 1e-15);
}

TEST(PulseObserver, ComputePulsesSeesTheSamePulsesAndWritesNothing) {
    TempDir dir;
    Recorder withFiles;
    GenerateTables("50", "200", "300", "-220", dir.path(), &withFiles);
    TempDir empty;
    Recorder without;
    ComputePulses("50", "200", "300", "-220", without);
    EXPECT_EQ(without.widths, withFiles.widths);
    EXPECT_EQ(without.seconds, withFiles.seconds);
    EXPECT_TRUE(ListDirectory(empty.path()).empty());
}

TEST(PulseObserver, NoPulsesForNBelowOne) {
    for (const char* n : {"0", "-3", "", "abc"}) {
        Recorder seen;
        ComputePulses("50", n, "300", "220", seen);
        EXPECT_EQ(seen.starts, 1) << n;
        EXPECT_TRUE(seen.order.empty()) << n;
    }
}

TEST(PulseObserver, FailuresReachTheCallerAsInARunWithFiles) {
    struct Case {
        const char* f;
        const char* n;
        const char* udc;
        const char* usin;
        RunError::Kind kind;
        int startsSeen;
        std::size_t pulsesSeen;
    };
    const Case cases[] = {
        {"50", "32768", "300", "220", RunError::Kind::Overflow, 0, 0},
        {"0", "200", "300", "220", RunError::Kind::ArithmeticFault, 1, 0},
        {"50", "200", "0", "0", RunError::Kind::ArithmeticFault, 1, 0},
        {"1", "1", "1", "1", RunError::Kind::Overflow, 1, 0},
    };
    for (const Case& c : cases) {
        Recorder seen;
        const auto outcome = Capture([&] { ComputePulses(c.f, c.n, c.udc, c.usin, seen); });
        EXPECT_TRUE(outcome.failed) << c.f << " " << c.n;
        EXPECT_EQ(outcome.kind, c.kind) << c.f << " " << c.n;
        EXPECT_EQ(seen.starts, c.startsSeen) << c.f << " " << c.n;
        EXPECT_EQ(seen.order.size(), c.pulsesSeen) << c.f << " " << c.n;
    }
}

}  // namespace

namespace {

// The pulses kept by a PulseRecord, as an observer or kept by the run
// beside one, give the two files again, byte for byte the golden ones, and
// the same pulses to a later observer.
TEST(PulseRecord, WritesTheGoldenFilesAndReplaysThePulses) {
    const std::vector<std::vector<std::string>> cases = {
        {"50", "200", "300", "220"}, {"50", "2", "300", "220"}, {"50", "0", "300", "220"},
        {"50", "20", "-300", "220"}, {"50", "200", "300", "-220"}, {"10", "11", "152", "272"}};
    for (const bool keptByTheRun : {false, true}) {
        for (const auto& c : cases) {
            const std::string name = c[0] + "_" + c[1] + "_" + c[2] + "_" + c[3];
            SCOPED_TRACE(name + (keptByTheRun ? ", kept by the run" : ", as an observer"));
            tesmora::PulseRecord record(true);
            if (keptByTheRun) {
                Recorder beside;
                ComputePulses(c[0], c[1], c[2], c[3], beside, &record);
            } else {
                ComputePulses(c[0], c[1], c[2], c[3], record);
            }
            const TempDir dir;
            tesmora::WriteTables(record.Inputs(), record.Widths(), dir.path());
            EXPECT_EQ(tesmora::testing::ReadFile(dir / tesmora::TableFiles::HexadecimalFileName()),
                      tesmora::testing::Golden(name, "hex"));
            EXPECT_EQ(tesmora::testing::ReadFile(dir / tesmora::TableFiles::DecimalFileName()),
                      tesmora::testing::Golden(name, "dec"));
            Recorder direct, replayed;
            ComputePulses(c[0], c[1], c[2], c[3], direct);
            record.Replay(replayed);
            EXPECT_EQ(replayed.order, direct.order);
            EXPECT_EQ(replayed.widths, direct.widths);
            EXPECT_EQ(replayed.seconds, direct.seconds);
            EXPECT_EQ(replayed.starts, 1);
            EXPECT_EQ(replayed.inputs.pulses, direct.inputs.pulses);
        }
    }
}

}  // namespace
