// The targets' rules, asked directly and swept over random designs against
// a model written here from the manuals' register descriptions:
//   STM32 TIM1 (RM0008): edge ARR = TOP - 1, CCR = the pulse (TOP: all of
//     the slot); centre ARR = TOP, CCR = the pulse. PSC + 1 = 1 ... 65536.
//   ATmega Timer1: fast PWM ICR1 = TOP - 1, OCR1A = pulse - 1 (high for
//     OCR1A + 1 ticks); phase and frequency correct ICR1 = TOP, inverted,
//     OCR1A = ICR1 - pulse. Prescalers 1, 8, 64, 256, 1024.
//   RP2040 PWM slice: WRAP = TOP - 1; high while the counter is below CC,
//     so CC = pulse counting up, and WRAP + 1 - pulse inverted up and down.
//     DIV_INT.DIV_FRAC in sixteenths, 1 to 255 + 15/16.
// Every one of these registers is 16 bits. A pulse is 0 ... TOP counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "header_values.h"
#include "timer_rules.h"

namespace {

using tesmora::HeaderOptions;
using tesmora::MakeTimer;
using tesmora::TableInputs;
using tesmora::TimerOutcome;
using tesmora::TimerTarget;

HeaderOptions Options(TimerTarget target, double clockHz, double prescaler, bool centre = false,
                      double deadTimeUs = 0) {
    HeaderOptions o;
    o.path = "t.h";
    o.target = target;
    o.timerClockHz = clockHz;
    o.prescaler = prescaler;
    o.centerAligned = centre;
    o.deadTimeUs = deadTimeUs;
    return o;
}

TEST(MakeTimer, RefusesWhatTheTimerDoesNotHaveInsteadOfMakingSomethingElse) {
    struct Case {
        HeaderOptions options;
        std::string problem;
    };
    const Case cases[] = {
        {Options(TimerTarget::Avr, 16e6, 3), "--target avr: Timer1's prescaler is 1, 8, 64, 256 or 1024, not 3"},
        {Options(TimerTarget::Stm32, 72e6, 1.5),
         "--target stm32: TIMx_PSC + 1 is a whole prescaler from 1 to 65536, not 1.5"},
        {Options(TimerTarget::Rp2040, 125e6, 300),
         "--target rp2040: the divider DIV_INT + DIV_FRAC / 16 is a whole number of sixteenths from 1 to "
         "255.9375, not 300"},
        {Options(TimerTarget::Stm32, 72e6, 1, false, 100),
         "--dead-time 100 is longer than the STM32's longest at 72000000 Hz: 56 us (DTG 0xFF, CKD: tDTS = 4 * "
         "tCK_INT)"},
        {Options(TimerTarget::Avr, 16e6, 8, false, 1),
         "--target avr with --dead-time needs --center-aligned: in fast PWM both outputs switch together at "
         "BOTTOM, so Timer1 cannot hold one back"},
    };
    const TableInputs inputs{50, 20, 300, 220};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const TimerOutcome made = MakeTimer(c.options, inputs);
        EXPECT_FALSE(made.timer.has_value());
        EXPECT_EQ(made.problem, c.problem);
    }
}

// --- The model ------------------------------------------------------------

std::vector<double> Prescalers(TimerTarget target) {
    std::vector<double> all;
    switch (target) {
    case TimerTarget::Avr: all = {1, 8, 64, 256, 1024}; break;
    case TimerTarget::Rp2040:
        for (int sixteenths = 16; sixteenths < 256 * 16; ++sixteenths) all.push_back(sixteenths / 16.0);
        break;
    default:
        for (int p = 1; p <= 65536; ++p) all.push_back(p);
        break;
    }
    return all;
}

double ModelTop(double clockHz, double prescaler, bool centre, const TableInputs& in) {
    return std::nearbyint(clockHz / prescaler / (2.0 * in.pulses * in.frequency) / (centre ? 2 : 1));
}

// The widest of the period register and the compare values of an empty and
// a full pulse.
double WidestRegister(TimerTarget target, bool centre, double top) {
    switch (target) {
    case TimerTarget::Stm32: return top;  // a full pulse's CCR, = ARR + 1 edge-aligned
    case TimerTarget::Avr: return centre ? top : top - 1;  // ICR1, and OCR1A of the empty pulse
    case TimerTarget::Rp2040: return top;  // CC = WRAP + 1 for a full (edge) or empty (centre) pulse
    case TimerTarget::Generic: break;
    }
    return top;
}

bool ModelFits(TimerTarget target, bool centre, double top) { return WidestRegister(target, centre, top) <= 65535; }

// The compare value of a pulse of c counts.
double ModelCompare(TimerTarget target, bool centre, double top, double c) {
    switch (target) {
    case TimerTarget::Stm32: return c;
    case TimerTarget::Avr: return centre ? top - c : std::max(c - 1, 0.0);
    case TimerTarget::Rp2040: return centre ? top - c : c;
    case TimerTarget::Generic: break;
    }
    return c;
}

// Each pulse's counts in long double, from the equal-area width with the
// program's pi, 3.1415926.
std::vector<long double> ModelCounts(const HeaderOptions& o, const TableInputs& in) {
    const long double pi = 3.1415926L;
    const long double k = static_cast<long double>(in.usin) / in.udc / 2 / pi / in.frequency;
    const long double perSecond = o.timerClockHz / static_cast<long double>(o.prescaler) / (o.centerAligned ? 2 : 1);
    std::vector<long double> counts;
    for (int i = 1; i <= in.pulses; ++i) {
        const long double a0 = static_cast<long double>(i - 1) / in.pulses * pi;
        const long double a1 = static_cast<long double>(i) / in.pulses * pi;
        counts.push_back(k * (std::cos(a0) - std::cos(a1)) * perSecond);
    }
    return counts;
}

// The header's counts and compare values of every pulse of a run.
class Values : public tesmora::PulseObserver {
public:
    explicit Values(const HeaderOptions& o) : options_(o) {}
    void Start(const TableInputs& in) override { values_.emplace(options_, in); }
    void Pulse(std::int16_t, double seconds, std::int16_t width) override {
        const tesmora::HeaderValue v = values_->Of(seconds, width);
        counts.push_back(v.counts);
        compares.push_back(v.value);
    }
    std::vector<double> counts;
    std::vector<double> compares;

private:
    HeaderOptions options_;
    std::optional<tesmora::HeaderValues> values_;
};

double NamedPrescaler(const std::string& problem) {
    const std::string marker = "with which it fits is ";
    const std::size_t at = problem.find(marker);
    return at == std::string::npos ? -1 : std::stod(problem.substr(at + marker.size()));
}

// A design the model refuses: the smallest of the target's prescalers with
// which the model fits is the one named.
void ExpectRefused(const std::vector<double>& prescalers, const HeaderOptions& o, const TableInputs& in,
                   const TimerOutcome& outcome) {
    EXPECT_FALSE(outcome.timer.has_value());
    EXPECT_NE(outcome.problem.find("does not fit in its 16 bits (0 to 65535)"), std::string::npos) << outcome.problem;
    double smallest = -1;
    for (double p : prescalers) {
        const double t = ModelTop(o.timerClockHz, p, o.centerAligned, in);
        if (t >= 2 && ModelFits(o.target, o.centerAligned, t)) {
            smallest = p;
            break;
        }
    }
    EXPECT_EQ(NamedPrescaler(outcome.problem), smallest) << outcome.problem;
}

// A design the model takes: every register and every value of the run in
// its width, each count the width rounded, each compare value the model's.
void ExpectMade(const HeaderOptions& o, const TableInputs& in, double top, const TimerOutcome& outcome) {
    ASSERT_TRUE(outcome.timer.has_value()) << outcome.problem;
    for (const tesmora::TargetRegister& r : outcome.timer->Registers()) {
        EXPECT_GE(r.value, 0) << r.name;
        EXPECT_LE(r.value, r.name == "DIV_INT" ? 255 : r.name == "DIV_FRAC" ? 15 : 65535) << r.name;
    }
    Values values(o);
    tesmora::ComputePulses(std::to_string(in.frequency), std::to_string(in.pulses), std::to_string(in.udc),
                           std::to_string(in.usin), values);
    const std::vector<long double> model = ModelCounts(o, in);
    ASSERT_EQ(values.counts.size(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
        // Equal widths give equal counts: each is the rounding of the
        // width itself, wherever that is not within a hair of a tie.
        const long double fromTie = std::fabs(std::fabs(model[i] - std::nearbyint(model[i])) - 0.5L);
        if (fromTie > 1e-6L) {
            EXPECT_EQ(values.counts[i], static_cast<double>(std::nearbyint(model[i]))) << "pulse " << i + 1;
        }
        EXPECT_EQ(values.compares[i], ModelCompare(o.target, o.centerAligned, top, values.counts[i]))
            << "pulse " << i + 1;
        EXPECT_GE(values.compares[i], 0) << "pulse " << i + 1;
        EXPECT_LE(values.compares[i], 65535) << "pulse " << i + 1;
    }
}

void SweepDesigns(TimerTarget target, unsigned seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::vector<double> prescalers = Prescalers(target);
    // The slot's counts drawn first, half of them near the 16 bits' edge,
    // and the clock made of them.
    std::uniform_real_distribution<double> logTop(std::log(0.5), std::log(4e5));
    std::uniform_real_distribution<double> logEdge(std::log(3e4), std::log(1.5e5));
    std::uniform_int_distribution<int> pulses(1, 300);
    // From 20 Hz the widths fit the classic table's 16-bit microseconds.
    std::uniform_int_distribution<int> frequency(20, 400);
    std::uniform_int_distribution<int> usin(0, 300);
    std::uniform_int_distribution<std::size_t> pick(0, std::min<std::size_t>(prescalers.size(), 64) - 1);
    int made = 0;
    int refused = 0;
    for (int design = 0; design < 300; ++design) {
        const bool centre = random() % 2 == 0;
        const TableInputs in{static_cast<std::int16_t>(frequency(random)), static_cast<std::int16_t>(pulses(random)),
                             300, static_cast<std::int16_t>(usin(random))};
        const double prescaler = prescalers[pick(random)];
        // Every third slot a whole number of counts right at the edge: the
        // largest TOP that fits and the first that does not.
        const double counts = design % 3 == 0   ? 65533.0 + static_cast<double>(random() % 6)
                              : design % 3 == 1 ? std::exp(logEdge(random))
                                                : std::exp(logTop(random));
        const double clock = std::nearbyint(counts * prescaler * 2.0 * in.pulses * in.frequency * (centre ? 2 : 1));
        const HeaderOptions o = Options(target, clock, prescaler, centre);
        SCOPED_TRACE(std::to_string(clock) + " Hz / " + std::to_string(prescaler) + (centre ? " centre, " : ", ") +
                     std::to_string(in.frequency) + " " + std::to_string(in.pulses) + " 300 " +
                     std::to_string(in.usin));
        const double top = ModelTop(clock, prescaler, centre, in);
        const TimerOutcome outcome = MakeTimer(o, in);
        if (top < 2) {
            EXPECT_NE(outcome.problem.find("and a timer needs at least 2"), std::string::npos) << outcome.problem;
        } else if (!ModelFits(target, centre, top)) {
            ++refused;
            ExpectRefused(prescalers, o, in, outcome);
        } else {
            ++made;
            ExpectMade(o, in, top, outcome);
        }
    }
    // The sweep reaches both sides of the register's width.
    EXPECT_GT(made, 20);
    EXPECT_GT(refused, 20);
}

class TimerSweep : public ::testing::TestWithParam<TimerTarget> {};

TEST_P(TimerSweep, EveryValueFitsItsRegisterOrTheSmallestFittingPrescalerIsNamed) {
    SweepDesigns(GetParam(), 20270105);
    SweepDesigns(GetParam(), std::random_device()());
}

INSTANTIATE_TEST_SUITE_P(Targets, TimerSweep,
                         ::testing::Values(TimerTarget::Stm32, TimerTarget::Avr, TimerTarget::Rp2040),
                         [](const ::testing::TestParamInfo<TimerTarget>& info) {
                             return std::string(tesmora::Name(info.param));
                         });

}  // namespace
