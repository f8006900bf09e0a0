// The switching figures of a bridge design (its slots read once over the
// cores, the table's own reference taken from the table, every other
// reference a task of its own beside the report) against each pattern
// worked out alone, one after another: the table's index, every
// reference's, their ratios to the sine's and the least, over random
// designs of every kind and loads with and without an index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bridge_design.h"
#include "legs_model.h"
#include "modulated_leg.h"
#include "random_bridge.h"
#include "switching_loss.h"
#include "table_inputs.h"

namespace {

using namespace tesmora;
using tesmora::testing::Backwards;
using tesmora::testing::Inputs;
using tesmora::testing::MakeRandomBridge;
using tesmora::testing::RandomBridge;

// Sums of about 1e5 currents, added in the same order either way.
constexpr double Tolerance = 1e-13;

void ExpectNear(const std::optional<double>& got, const std::optional<double>& want, const char* what) {
    ASSERT_EQ(got.has_value(), want.has_value()) << what;
    if (want) {
        EXPECT_LE(std::fabs(*got - *want), Tolerance * std::fabs(*want)) << what << ": " << *got << " " << *want;
    }
}

// Each reference's pattern from scratch, as the table's sampling and load.
ReportFigures::Switching Alone(const RandomBridge& d, ReferenceKind reference) {
    ModulationSettings m = d.settings;
    m.reference = reference;
    if (reference != ReferenceKind::Gdpwm) m.clampAngleDeg = 0;
    const ModulatedLeg pattern(m, Inputs(50, d.n, 300, d.usin));
    return SwitchingOf(VoltagesOfLeg(pattern), ReportedLeg(pattern), &d.load);
}

ReportFigures::Switching OfDesign(const RandomBridge& d) {
    BridgeRequest request;
    request.modulation = d.settings;
    request.texts = {"50", std::to_string(d.n), "300", std::to_string(d.usin)};
    request.report = true;
    request.deadTimeUs = d.deadShare * 1e6 / (100.0 * d.n);
    request.load = d.load;
    request.runner = &Backwards;
    return *BridgeDesign(request).Figures().switching;
}

TEST(SwitchingFigures, TheDesignsAreEachPatternWorkedOutAlone) {
    const unsigned fixed = 20270107, own = std::random_device{}();
    for (unsigned seed : {fixed, own}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        int designs = 0;
        for (int k = 0; k < 12; ++k) {
            RandomBridge d = MakeRandomBridge(random, 60, 400, true);
            d.deadShare = k % 2 == 0 ? 0.0 : d.deadShare;
            // Loads without an index: no inductance, and a filter.
            if (k % 6 == 3) d.load.henry = 0;
            if (k % 6 == 5) d.load.farad = 1e-5;
            SCOPED_TRACE(d.Trace());
            ReportFigures::Switching s;
            try {
                s = OfDesign(d);
            } catch (const BridgeProblem&) {
                continue;  // a dead time with no steady state: no figures to compare
            }
            ++designs;
            const bool three = d.settings.kind == ModulationKind::ThreePhase;
            const ReportFigures::Switching table = Alone(d, d.settings.reference);
            EXPECT_EQ(s.edgesPerLeg, table.edgesPerLeg);
            EXPECT_EQ(s.edgesAllLegs, table.edgesAllLegs);
            EXPECT_EQ(s.noIndexReason, table.noIndexReason);
            ExpectNear(s.lossIndexA, table.lossIndexA, "the table's index");
            ExpectNear(s.lossIndexAllLegsA, table.lossIndexAllLegsA, "the table's legs together");
            const bool indexed = d.load.henry > 0 && !(d.load.farad > 0);
            EXPECT_EQ(s.lossIndexA.has_value(), indexed);
            if (!indexed || !three) {
                EXPECT_TRUE(s.references.empty());
                if (indexed) {
                    EXPECT_EQ(s.relativeToSine, std::optional<double>(1.0));
                }
                continue;
            }
            std::vector<ReferenceKind> compared;
            for (ReferenceKind r : ThreePhaseReferences) {
                if (r != ReferenceKind::Gdpwm || d.settings.reference == ReferenceKind::Gdpwm) compared.push_back(r);
            }
            ASSERT_EQ(s.references.size(), compared.size());
            const ReportFigures::Switching sine = Alone(d, ReferenceKind::Sine);
            ExpectNear(s.relativeToSine, *table.lossIndexAllLegsA / *sine.lossIndexAllLegsA, "the table against sine");
            std::string least;
            double smallest = INFINITY;
            for (std::size_t r = 0; r < compared.size(); ++r) {
                const auto& got = s.references[r];
                SCOPED_TRACE(got.name);
                const ReportFigures::Switching want = Alone(d, compared[r]);
                EXPECT_EQ(got.name, std::string(Name(compared[r])));
                EXPECT_EQ(got.edgesPerLeg, want.edgesPerLeg);
                EXPECT_EQ(got.edgesAllLegs, want.edgesAllLegs);
                ExpectNear(got.lossIndexA, want.lossIndexA, "leg A");
                ExpectNear(got.lossIndexAllLegsA, want.lossIndexAllLegsA, "the legs together");
                ExpectNear(got.relativeToSine, *want.lossIndexAllLegsA / *sine.lossIndexAllLegsA, "against sine");
                if (*want.lossIndexAllLegsA < smallest) {
                    smallest = *want.lossIndexAllLegsA;
                    least = got.name;
                }
            }
            EXPECT_EQ(s.least, least);
        }
        EXPECT_GE(designs, 9);  // half have no dead time to refuse them
    }
}

}  // namespace
