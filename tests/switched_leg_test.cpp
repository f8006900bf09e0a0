// The leg's edges over the whole period and its dead-time gaps, from small
// hand-made patterns whose edges and gaps are worked out here.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "switched_leg.h"

namespace {

using namespace tesmora;

// Gaps on these rails, no current held.
std::vector<GapRail> Rails(std::initializer_list<bool> high) {
    std::vector<GapRail> rails;
    for (bool h : high) {
        GapRail r;
        r.high = h;
        rails.push_back(r);
    }
    return rails;
}

class Pattern : public LegSource {
public:
    explicit Pattern(std::vector<LegInterval> slots) : slots_(std::move(slots)) {}
    LegInterval Slot(int k) const override { return slots_[static_cast<std::size_t>(k)]; }
    int Slots() const { return static_cast<int>(slots_.size()); }

private:
    std::vector<LegInterval> slots_;
};

std::vector<LegInterval> AllPulses(const LegSource& leg, int slots) {
    std::vector<LegInterval> all, one;
    for (int k = 0; k < slots; ++k) {
        leg.Pulses(k, one);
        for (const LegInterval& p : one) all.push_back({k + p.on, k + p.off, false});
    }
    return all;
}

TEST(SwitchedLeg, TheEdgesOfThePeriodAreOneSequence) {
    struct Case {
        const char* name;
        std::vector<LegInterval> slots;
        std::vector<double> edges;
        bool firstRising;
    };
    const Case cases[] = {
        // Edge-aligned: each slot's start is a rising edge after an off-time.
        {"edge-aligned", {{0, 0.3}, {0, 0.6}, {0, 0.5}}, {0, 0.3, 1, 1.6, 2, 2.5}, true},
        // A full slot joins its neighbours' pulses; the one before it rises
        // and the one after falls, each at its own edge.
        {"duty 1 between", {{0.2, 0.8}, {0, 1}, {0.1, 0.9}}, {0.2, 0.8, 1, 2, 2.1, 2.9}, true},
        {"duty 1 runs on", {{0.4, 1}, {0, 1}, {0, 0.7}, {0.5, 0.5}}, {0.4, 2.7}, true},
        // The period starts inside a pulse that began in the last slot.
        {"wraps", {{0, 0.5}, {0.5, 0.5}, {0.6, 1}}, {0.5, 2.6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pattern p(c.slots);
        const LegCommand command = CommandOf(p, p.Slots());
        ASSERT_EQ(command.edges.size(), c.edges.size());
        for (std::size_t e = 0; e < c.edges.size(); ++e) EXPECT_DOUBLE_EQ(command.edges[e], c.edges[e]);
        EXPECT_EQ(command.firstRising, c.firstRising);
    }
}

TEST(SwitchedLeg, GapsFollowTheirRailAndPassTheSlotsEnd) {
    // Slot 0 on until 0.95; the gap of its falling edge, on the positive
    // rail, runs 0.1 into slot 1, whose pulse starts at 0.3.
    const Pattern p({{0.5, 0.95}, {0.3, 0.6}});
    const LegCommand command = CommandOf(p, 2);
    const std::vector<DeadGap> gaps = GapsOf(command, 0.15);
    ASSERT_EQ(gaps.size(), 4u);
    EXPECT_DOUBLE_EQ(gaps[1].from, 0.95);
    EXPECT_DOUBLE_EQ(gaps[1].to, 1.1);
    // Rising edges wait on the negative rail; the falling ones: high.
    const SwitchedLeg moved(command, gaps, Rails({false, true, false, true}));
    const std::vector<LegInterval> on = AllPulses(moved, 2);
    ASSERT_EQ(on.size(), 3u);
    EXPECT_DOUBLE_EQ(on[0].on, 0.65);
    EXPECT_DOUBLE_EQ(on[0].off, 1.0);
    EXPECT_DOUBLE_EQ(on[1].on, 1.0);
    EXPECT_NEAR(on[1].off, 1.1, 1e-12);  // not clipped at the slot's end
    EXPECT_DOUBLE_EQ(on[2].on, 1.45);
    EXPECT_NEAR(on[2].off, 1.75, 1e-12);
    // Every gap on the positive rail: the leg is on but for the command's off-times.
    const std::vector<LegInterval> high = AllPulses(SwitchedLeg(command, gaps, Rails({true, true, true, true})), 2);
    double length = 0;
    for (const LegInterval& i : high) length += i.off - i.on;
    EXPECT_NEAR(length, 0.75 + 2 * 0.15, 1e-12);  // the falling edges wait
}

TEST(SwitchedLeg, AnEdgeInsideAGapJoinsIt) {
    // A pulse of 0.1 against a dead time of 0.2: the upper switch never turns
    // on, and the gap lasts from the rise until 0.2 after the fall.
    const Pattern p({{0.4, 0.5}, {0.5, 0.5}});
    const std::vector<DeadGap> gaps = GapsOf(CommandOf(p, 2), 0.2);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_DOUBLE_EQ(gaps[0].from, 0.4);
    EXPECT_DOUBLE_EQ(gaps[0].to, 0.7);
    EXPECT_FALSE(gaps[0].endsOn);
}

TEST(SwitchedLeg, ADeadTimeLongerThanEveryOnAndOffTimeIsRefused) {
    const Pattern p({{0.3, 0.7}, {0.2, 0.8}});
    EXPECT_NO_THROW(GapsOf(CommandOf(p, 2), 0.39));
    EXPECT_THROW(GapsOf(CommandOf(p, 2), 0.61), DeadTimeCoversPeriod);
    // No edge at all: no gap, nothing to refuse.
    const Pattern always({{0, 1}, {0, 1}});
    EXPECT_TRUE(GapsOf(CommandOf(always, 2), 5).empty());
}

}  // namespace
