// The exact dead-time steady state with a load is the same to the last bit
// whether the report runs on the calling thread alone or shares its work
// out over several threads that take the tasks in another order: every
// figure of the JSON report, over random designs of every kind; and so is
// the whole bridge design (its slots read over the cores, its report beside
// the switching of every reference).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge_design.h"
#include "legs_model.h"
#include "legs_report.h"
#include "modulated_leg.h"
#include "parallel_runner.h"
#include "random_bridge.h"
#include "report_json.h"
#include "switched_leg.h"
#include "table_inputs.h"

namespace {

using namespace tesmora;
using tesmora::testing::Backwards;
using tesmora::testing::Inputs;
using tesmora::testing::MakeRandomBridge;
using tesmora::testing::RandomBridge;

// The report as JSON, or the message that refused it.
std::string ReportOf(const RandomBridge& d, const ParallelRunner* runner) {
    const ModulatedLeg leg(d.settings, Inputs(50, d.n, 300, d.usin));
    try {
        return ReportJson(LegsReport(ModelOfLeg(leg), ReportedLeg(leg), 0, d.deadShare * leg.SlotSeconds() * 1e6,
                                     nullptr, &d.load, DeadTimeModel::Exact, runner));
    } catch (const DeadTimeProblem& e) {
        return e.what();
    }
}

TEST(DeadTimeCores, OneCoreAndSeveralGiveTheSameBits) {
    // A fixed seed, and one of this run's own, printed when a design fails.
    const unsigned fixed = 20270105, own = std::random_device{}();
    for (unsigned seed : {fixed, own}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        for (int k = 0; k < 6; ++k) {
            const RandomBridge d = MakeRandomBridge(random, 600, 1500);
            SCOPED_TRACE(d.Trace());
            const std::string alone = ReportOf(d, nullptr);
            EXPECT_NE(alone.find("\"dead_time\""), std::string::npos) << alone.substr(0, 200);
            EXPECT_EQ(ReportOf(d, &Backwards), alone);
        }
    }
}

// The design's report as JSON, or the message that refused it.
std::string DesignReportOf(const RandomBridge& d, const ParallelRunner* runner) {
    BridgeRequest request;
    request.modulation = d.settings;
    request.texts = {"50", std::to_string(d.n), "300", std::to_string(d.usin)};
    request.report = true;
    request.deadTimeUs = d.deadShare * 1e6 / (100.0 * d.n);  // of a slot of 1 / (2 N 50 Hz)
    request.load = d.load;
    request.runner = runner;
    try {
        const BridgeDesign design(request);
        return ReportJson(design.Figures());
    } catch (const BridgeProblem& e) {
        return e.what();
    }
}

TEST(DeadTimeCores, TheWholeDesignIsTheSameBitsOnAnyCores) {
    const unsigned fixed = 20270106, own = std::random_device{}();
    for (unsigned seed : {fixed, own}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        for (int k = 0; k < 6; ++k) {
            RandomBridge d = MakeRandomBridge(random, 300, 900, true);
            // Every third without a dead time: the switching alone beside the plain report.
            if (k % 3 == 2) d.deadShare = 0;
            SCOPED_TRACE(d.Trace());
            const std::string alone = DesignReportOf(d, nullptr);
            EXPECT_NE(alone.find("\"switching\""), std::string::npos) << alone.substr(0, 200);
            EXPECT_EQ(DesignReportOf(d, &Backwards), alone);
        }
    }
}

}  // namespace
