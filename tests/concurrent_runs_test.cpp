// Runs that write the same two files at the same time, as two windows or a
// parallel build do: each waits for the other, and the files always end as
// the complete output of one run.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "generate_tables.h"
#include "run_error.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using tesmora::GenerateTables;
using tesmora::RunError;
using tesmora::testing::Capture;
using tesmora::testing::DecName;
using tesmora::testing::Golden;
using tesmora::testing::HexName;
using tesmora::testing::Outcome;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;
using tesmora::testing::WriteFile;

struct Inputs {
    const char* frequency;
    const char* pulses;
    const char* udc;
    const char* usin;
    const char* golden;  // tests/golden/<golden>, where there is one
};

// Tables of very different lengths, the longest written in many pieces, so
// that any overlap would show.
const Inputs Cases[] = {
    {"50", "32767", "300", "220", nullptr},
    {"60", "20000", "310", "-200", nullptr},
    {"50", "12345", "12", "5", nullptr},
    {"50", "200", "300", "220", "50_200_300_220"},
    {"10", "200", "3", "311", "10_200_3_311"},
    {"50", "3", "300", "220", "50_3_300_220"},
    {"50", "0", "300", "220", "50_0_300_220"},
};

Outcome RunCase(const Inputs& in, const fs::path& directory,
                tesmora::PulseObserver* observer = nullptr) {
    return Capture([&] {
        GenerateTables(in.frequency, in.pulses, in.udc, in.usin, directory, observer);
    });
}

struct TableBytes {
    std::string hex;
    std::string dec;
};

TEST(ConcurrentRuns, ManyRunsOfDifferentInputsNeverMix) {
    TempDir dir;
    // What each case writes when it runs alone (the golden tests check those
    // bytes); here only the mixing of runs is in question.
    std::vector<TableBytes> alone;
    for (const Inputs& in : Cases) {
        const fs::path own = dir / ("alone-" + std::to_string(alone.size()));
        fs::create_directory(own);
        const Outcome o = RunCase(in, own);
        ASSERT_FALSE(o.failed) << o.message;
        alone.push_back({ReadFile(own / HexName), ReadFile(own / DecName)});
    }
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);

    constexpr int Threads = 16;
    constexpr int RunsEach = 10;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready < Threads) std::this_thread::yield();  // all start together
            for (int k = 0; k < RunsEach; ++k) {
                const Outcome o = RunCase(Cases[(t + k) % std::size(Cases)], shared);
                if (o.failed) {
                    ++failures;
                    ADD_FAILURE() << o.message;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);

    // Both files hold the output of one and the same case.
    const std::string hex = ReadFile(shared / HexName);
    const std::string dec = ReadFile(shared / DecName);
    bool found = false;
    for (const TableBytes& bytes : alone) {
        if (hex != bytes.hex) continue;
        found = true;
        EXPECT_TRUE(dec == bytes.dec) << "the decimal file is from another run";
    }
    EXPECT_TRUE(found) << "the hexadecimal file is no single run's output ("
                       << hex.size() << " bytes)";
}

// Stops its run at the first pulse until released: the run then holds both
// files, as a slow run would.
class Gate : public tesmora::PulseObserver {
public:
    void Start(const tesmora::TableInputs&) override {}
    void Pulse(std::int16_t i, double, std::int16_t) override {
        if (i != 1) return;
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void WaitUntilReached() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return reached_; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

const Inputs& Defaults = Cases[3];
const Inputs& Other = Cases[4];

TEST(ConcurrentRuns, ARunWaitsForTheOneWritingTheFiles) {
    TempDir dir;
    Gate gate;
    Outcome first;
    std::thread slow([&] { first = RunCase(Defaults, dir.path(), &gate); });
    gate.WaitUntilReached();
    Outcome second;
    std::thread waiting([&] { second = RunCase(Other, dir.path()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The second run has not touched the files of the first.
    EXPECT_EQ(ReadFile(dir / HexName), "");
    EXPECT_EQ(ReadFile(dir / DecName), "");
    gate.Open();
    slow.join();
    waiting.join();
    EXPECT_FALSE(first.failed) << first.message;
    EXPECT_FALSE(second.failed) << second.message;
    EXPECT_EQ(ReadFile(dir / HexName), Golden(Other.golden, "hex"));
    EXPECT_EQ(ReadFile(dir / DecName), Golden(Other.golden, "dec"));
}

TEST(ConcurrentRuns, ARunThatCannotGetTheFilesGivesUp) {
    TempDir dir;
    WriteFile(dir / HexName, "old hex");
    Gate gate;
    Outcome first;
    std::thread slow([&] { first = RunCase(Defaults, dir.path(), &gate); });
    gate.WaitUntilReached();
    const Outcome second = RunCase(Other, dir.path());
    gate.Open();
    slow.join();
    ASSERT_TRUE(second.failed) << "reported as success";
    EXPECT_EQ(second.kind, RunError::Kind::FileError);
    // The hexadecimal file is always taken first.
    const std::u8string hexName = (dir / HexName).u8string();
    EXPECT_EQ(second.fileName, std::string(hexName.begin(), hexName.end()));
    EXPECT_EQ(second.reason, "文件正被另一次生成使用");
    EXPECT_NE(second.message.find(second.reason), std::string::npos) << second.message;
    EXPECT_FALSE(first.failed) << first.message;
    EXPECT_EQ(ReadFile(dir / HexName), Golden(Defaults.golden, "hex"));
    EXPECT_EQ(ReadFile(dir / DecName), Golden(Defaults.golden, "dec"));
}

}  // namespace
