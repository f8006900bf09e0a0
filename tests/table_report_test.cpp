// The report's figures against an independent route (report_reference.h),
// hand-worked cases, the identities of the equal-area rule, and a published
// figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "report_reference.h"
#include "table_report.h"

namespace {

using tesmora::ComputePulses;
using tesmora::ReportFigures;
using tesmora::ReportWarning;
using tesmora::TableReport;
using tesmora::testing::Fourier;
using tesmora::testing::OnePeriod;
using tesmora::testing::Rms;
using tesmora::testing::TableWidths;

constexpr double Pi = std::numbers::pi;

ReportFigures Report(int f, int n, int udc, int usin, int highestOrder = 0, double deadTime = 0) {
    TableReport report(highestOrder, deadTime);
    ComputePulses(std::to_string(f), std::to_string(n), std::to_string(udc), std::to_string(usin),
                  report);
    return report.Figures();
}

struct Inputs {
    int f, n, udc, usin;
};

std::string Name(const Inputs& c) {
    return std::to_string(c.f) + " " + std::to_string(c.n) + " " + std::to_string(c.udc) + " " +
           std::to_string(c.usin);
}

// Both routes, order by order, with the default highest order.
TEST(TableReport, HarmonicsAgreeWithEdgeByEdgeIntegration) {
    for (const Inputs& c : {
             Inputs{50, 1, 300, 220},
             Inputs{50, 3, 300, 220},
             Inputs{50, 200, 300, 220},   // the defaults
             Inputs{50, 200, 300, -220},  // negative widths
             Inputs{50, 20, 100, 220},    // over-modulated: pulses fill their slots
             Inputs{-50, 20, 300, 220},
             Inputs{10, 39, -300, 311},
         }) {
        SCOPED_TRACE(Name(c));
        const ReportFigures r = Report(c.f, c.n, c.udc, c.usin);
        const std::vector<int> widths = TableWidths(c.f, c.n, c.udc, c.usin);
        const auto pulses = OnePeriod(c.f, c.udc, widths);
        const double period = 1.0 / std::abs(c.f);
        const auto first = Fourier(pulses, period, 1);
        const double v1 = first.Amplitude();
        const double tolerance = 1e-9 * std::abs(c.udc);
        EXPECT_NEAR(r.fundamental.amplitudeV, v1, tolerance);
        ASSERT_TRUE(r.fundamental.phaseDeg);
        double phase = std::atan2(first.a, first.b) * 180 / Pi;
        if (phase < -179.999) phase += 360;
        EXPECT_NEAR(*r.fundamental.phaseDeg, phase, 1e-6);
        EXPECT_NEAR(*r.fundamental.ratioToUsin, v1 / std::abs(c.usin), 1e-9);

        EXPECT_EQ(r.highestOrder, 4 * c.n + 1);
        ASSERT_EQ(r.harmonics.size(), static_cast<std::size_t>((r.highestOrder - 1) / 2));
        double squares = 0, weighted = 0;
        for (std::size_t k = 0; k < r.harmonics.size(); ++k) {
            const int order = static_cast<int>(3 + 2 * k);
            ASSERT_EQ(r.harmonics[k].order, order);
            const double vn = Fourier(pulses, period, order).Amplitude();
            EXPECT_NEAR(r.harmonics[k].amplitudeV, vn, tolerance) << "order " << order;
            EXPECT_NEAR(*r.harmonics[k].percentOfFundamental, vn / v1 * 100, 1e-7);
            squares += vn * vn;
            weighted += (vn / order) * (vn / order);
        }
        // Even orders vanish: half-wave symmetry.
        EXPECT_NEAR(Fourier(pulses, period, 2).Amplitude(), 0, tolerance);
        EXPECT_NEAR(Fourier(pulses, period, 4).Amplitude(), 0, tolerance);

        const double rms = Rms(pulses, period);
        EXPECT_NEAR(*r.thdPercent, std::sqrt(2 * rms * rms / (v1 * v1) - 1) * 100, 1e-6);
        EXPECT_NEAR(*r.thdBandwidthPercent, std::sqrt(squares) / v1 * 100, 1e-6);
        EXPECT_NEAR(*r.wthdPercent, std::sqrt(weighted) / v1 * 100, 1e-6);
        // The orders up to H never hold more than all of them.
        EXPECT_LE(*r.thdBandwidthPercent, *r.thdPercent + 1e-6);
    }
}

// The longest tables, whose runs of equal widths are summed in closed form:
// the figures agree with the edge-by-edge route to 1e-9 of the fundamental.
TEST(TableReport, LongTablesAgreeWithEdgeByEdgeIntegration) {
    for (const Inputs& c : {Inputs{1, 32767, 300, 220}, Inputs{1, 32767, 100, 220}, Inputs{2, 20000, 300, -300},
                            Inputs{5, 5000, 311, 200}}) {
        SCOPED_TRACE(Name(c));
        const ReportFigures r = Report(c.f, c.n, c.udc, c.usin, 2001);
        const std::vector<int> widths = TableWidths(c.f, c.n, c.udc, c.usin);
        const auto pulses = OnePeriod(c.f, c.udc, widths);
        const double period = 1.0 / std::abs(c.f);
        const double v1 = Fourier(pulses, period, 1).Amplitude();
        EXPECT_NEAR(r.fundamental.amplitudeV, v1, 1e-9 * v1);
        for (int n : {3, 5, 99, 1001, 1999, 2001}) {
            EXPECT_NEAR(r.harmonics[static_cast<std::size_t>((n - 3) / 2)].amplitudeV,
                        Fourier(pulses, period, n).Amplitude(), 1e-9 * v1)
                << n;
        }
    }
}

TEST(TableReport, OnePulseByHand) {
    // N = 1 at the defaults: w = 220/300/2/pi/50 * (1 - cos pi) s = 4668.5 us,
    // written 4669; one pulse of 300 V centred at T/4 = 5 ms, the same
    // negated at 15 ms. V_n = (4 * 300 / (pi n)) * |sin(n * pi * 50 * w)|.
    const ReportFigures r = Report(50, 1, 300, 220, 9);
    const double w = 4669e-6;
    auto v = [&](int n) { return 4 * 300 / (Pi * n) * std::abs(std::sin(n * Pi * 50 * w)); };
    EXPECT_EQ(r.widths.minUs, 4669);
    EXPECT_EQ(r.widths.maxUs, 4669);
    EXPECT_NEAR(r.fundamental.amplitudeV, v(1), 1e-9);
    EXPECT_NEAR(*r.fundamental.phaseDeg, 0, 1e-9);
    for (const auto& h : r.harmonics) EXPECT_NEAR(h.amplitudeV, v(h.order), 1e-9) << h.order;
    // RMS^2 = 300^2 * 2w / T.
    const double meanSquare = 300.0 * 300 * 2 * w / 0.02;
    EXPECT_NEAR(*r.thdPercent, std::sqrt(2 * meanSquare / (v(1) * v(1)) - 1) * 100, 1e-9);
    EXPECT_NEAR(*r.slotUs, 10000, 1e-9);
    EXPECT_NEAR(*r.widths.maxDuty, 0.4669, 1e-12);
}

TEST(TableReport, ThdThroughTheRmsIsTheSumOfAllHarmonics) {
    // With the orders up to 2001 the sum of squares comes close to the RMS
    // route, which needs no cut at all.
    for (const Inputs& c : {Inputs{50, 3, 300, 220}, Inputs{50, 20, 300, 220}}) {
        SCOPED_TRACE(Name(c));
        const ReportFigures few = Report(c.f, c.n, c.udc, c.usin, 41);
        const ReportFigures many = Report(c.f, c.n, c.udc, c.usin, 2001);
        EXPECT_EQ(*few.thdPercent, *many.thdPercent);
        EXPECT_LT(*few.thdBandwidthPercent, *many.thdBandwidthPercent);
        EXPECT_NEAR(*many.thdBandwidthPercent, *many.thdPercent, 0.01 * *many.thdPercent);
        EXPECT_LE(*many.thdBandwidthPercent, *many.thdPercent);
    }
}

TEST(TableReport, AreaIsTheSineAreaUpToTheRounding) {
    for (const Inputs& c : {Inputs{50, 200, 300, 220}, Inputs{50, 3, 300, 220},
                            Inputs{50, 200, 300, -220}, Inputs{10, 39, 300, 220},
                            Inputs{-50, 20, 300, 220}}) {
        SCOPED_TRACE(Name(c));
        const ReportFigures r = Report(c.f, c.n, c.udc, c.usin);
        const double m = static_cast<double>(c.usin) / c.udc;
        const double periodUs = 1e6 / std::abs(c.f);
        EXPECT_DOUBLE_EQ(*r.modulationIndex, m);
        EXPECT_DOUBLE_EQ(*r.periodUs, periodUs);
        EXPECT_DOUBLE_EQ(*r.area.exactUs, std::abs(m) * periodUs / Pi);
        // Before rounding the widths add up to the sine's area exactly, but
        // for pi taken to eight digits in the widths (1.7e-8 of it).
        EXPECT_NEAR(r.area.unroundedUs, *r.area.exactUs, 3e-8 * *r.area.exactUs);
        // Written, each width is at most half a microsecond off.
        std::int64_t sum = 0;
        for (int w : TableWidths(c.f, c.n, c.udc, c.usin)) sum += std::abs(w);
        EXPECT_EQ(r.area.tableUs, sum);
        EXPECT_LE(std::abs(r.area.tableUs - r.area.unroundedUs), c.n * 0.5);
        EXPECT_DOUBLE_EQ(*r.area.errorPercent,
                         (r.area.tableUs - *r.area.exactUs) / *r.area.exactUs * 100);
    }
    // By hand for the defaults: 220/300 * 20000 us / pi.
    EXPECT_NEAR(*Report(50, 200, 300, 220).area.exactUs, 4668.5450, 1e-4);
}

// Over-modulated, the area is what the output gets: each width at most its
// slot; the table's own sum is kept as the demanded area.
TEST(TableReport, OverModulatedAreaIsClippedToTheSlots) {
    for (const Inputs& c : {Inputs{50, 20, 100, 220}, Inputs{50, 20, 100, -220}, Inputs{50, 200, 300, 220}}) {
        SCOPED_TRACE(Name(c));
        const ReportFigures r = Report(c.f, c.n, c.udc, c.usin);
        const double slotUs = 1e6 / (2.0 * c.n * c.f);
        double delivered = 0, demanded = 0;
        for (int w : TableWidths(c.f, c.n, c.udc, c.usin)) {
            delivered += std::min<double>(std::abs(w), slotUs);
            demanded += std::abs(w);
        }
        EXPECT_NEAR(r.area.tableUs, delivered, 1e-9 * demanded);
        EXPECT_EQ(r.area.demandedUs, demanded);
        EXPECT_NEAR(*r.area.errorPercent, (delivered - *r.area.exactUs) / *r.area.exactUs * 100, 1e-9);
        if (r.widths.clippedCount > 0) {
            EXPECT_LT(r.area.tableUs, r.area.demandedUs);
        } else {
            EXPECT_EQ(r.area.tableUs, r.area.demandedUs);
        }
    }
}

TEST(TableReport, FundamentalTendsToTheSlotAverageOfTheSine) {
    // Each pulse carries the sine's area of its slot, so the fundamental is
    // Usin * sin(x) / x with x = pi / 2N: 219.899 V at N = 30, not 220 V.
    struct Case {
        int n;
        double tolerance;
    };
    for (const Case c : {Case{30, 4e-4}, Case{200, 3e-5}, Case{500, 3e-5}}) {
        SCOPED_TRACE(c.n);
        const double x = Pi / (2 * c.n);
        const double expected = 220 * std::sin(x) / x;
        const double v1 = Report(1, c.n, 300, 220).fundamental.amplitudeV;
        EXPECT_NEAR(v1, expected, c.tolerance * expected);
    }
    // At N = 30 the factor shows: three times closer than Usin itself.
    const double x = Pi / 60;
    const double v1 = Report(1, 30, 300, 220).fundamental.amplitudeV;
    EXPECT_LT(3 * std::abs(v1 - 220 * std::sin(x) / x), std::abs(v1 - 220));
}

TEST(TableReport, PublishedFigureForFortyEightPulses) {
    // Unipolar SPWM, 100 V, modulation 0.8, 50 Hz, 48 pulses per half period,
    // by exact edge integration: 80.000 V, 2fc -+ f0 (orders 95, 97) 31.435 V,
    // 2fc -+ 3 f0 (93, 99) 13.947 V, WTHD 0.66 %. An equal-area table of
    // rounded microseconds comes within a few per cent.
    const ReportFigures r = Report(50, 48, 100, 80);
    auto order = [&](int n) { return r.harmonics[static_cast<std::size_t>((n - 3) / 2)].amplitudeV; };
    EXPECT_NEAR(r.fundamental.amplitudeV, 80.000, 0.01 * 80);
    for (int n : {95, 97}) EXPECT_NEAR(order(n), 31.435, 0.05 * 31.435) << n;
    for (int n : {93, 99}) EXPECT_NEAR(order(n), 13.947, 0.05 * 13.947) << n;
    EXPECT_NEAR(*r.wthdPercent, 0.66, 0.05 * 0.66);
}

TEST(TableReport, WidthsDeadTimeAndWarnings) {
    struct Case {
        Inputs in;
        double deadTime;
        std::vector<ReportWarning> warnings;
    };
    using W = ReportWarning;
    for (const Case& c : {
             Case{{50, 200, 300, 220}, 0, {W::ZeroPulses}},
             Case{{50, 200, 300, 220}, 3, {W::ZeroPulses, W::PulsesShorterThanDeadTime}},
             Case{{50, 200, 300, -220}, 0, {W::NegativeWidths, W::ZeroPulses}},
             Case{{50, 20, 100, 220}, 0, {W::Overmodulation}},
             Case{{50, 3, 300, 220}, 0, {W::LowResolution}},
             Case{{50, 20, 300, 220}, 29.5, {W::PulsesShorterThanDeadTime}},
         }) {
        SCOPED_TRACE(Name(c.in) + " dead time " + std::to_string(c.deadTime));
        const ReportFigures r = Report(c.in.f, c.in.n, c.in.udc, c.in.usin, 0, c.deadTime);
        const std::vector<int> widths = TableWidths(c.in.f, c.in.n, c.in.udc, c.in.usin);
        const double slotUs = 1e6 / (2.0 * c.in.n * std::abs(c.in.f));
        int zero = 0, clipped = 0, shorter = 0, largest = 0;
        for (int w : widths) {
            zero += w == 0;
            clipped += std::abs(w) > slotUs;
            shorter += w != 0 && std::abs(w) < c.deadTime;
            largest = std::max(largest, std::abs(w));
        }
        EXPECT_EQ(r.widths.minUs, *std::min_element(widths.begin(), widths.end()));
        EXPECT_EQ(r.widths.maxUs, *std::max_element(widths.begin(), widths.end()));
        EXPECT_EQ(r.widths.zeroCount, zero);
        EXPECT_EQ(r.widths.clippedCount, clipped);
        EXPECT_DOUBLE_EQ(*r.widths.maxDuty, largest / slotUs);
        EXPECT_EQ(r.widths.distinctCount,
                  static_cast<int>(std::set<int>(widths.begin(), widths.end()).size()));
        EXPECT_EQ(r.deadTimeUs, c.deadTime);
        EXPECT_EQ(r.shorterPulses, shorter);
        EXPECT_EQ(r.warnings, c.warnings);
        EXPECT_DOUBLE_EQ(*r.slotUs, slotUs);
        EXPECT_DOUBLE_EQ(*r.switchingHz, 2.0 * c.in.n * std::abs(c.in.f));
    }
    // "--dead-time -0" is a dead time of 0, shown without a sign.
    EXPECT_FALSE(std::signbit(Report(50, 200, 300, 220, 0, -0.0).deadTimeUs));
    // Over-modulated: 50 20 100 220 has widths up to 1099 us in 500 us slots.
    const ReportFigures over = Report(50, 20, 100, 220);
    EXPECT_GT(over.widths.clippedCount, 0);
    EXPECT_GT(*over.widths.maxDuty, 1);
}

// The textbook average model: each pulse loses td, so the output's error is
// a square wave of height D = td * fs * Udc against the current (in phase
// with the voltage for the resistive load assumed), whose odd harmonic h is
// 4 D / (h pi). The model's limit: a pulse shorter than td loses less than
// td. Pulse i is about m Ts sin(angle) wide, so that happens only within
// a0 = asin(td / (m Ts)) of each zero crossing, where the error lies between
// 0 and D: no harmonic can differ from the model by more than
// (1 / pi) * D * 4 a0 = (4 D / pi) * a0.
TEST(TableReport, DeadTimeAgreesWithTheAverageModel) {
    struct Case {
        Inputs in;
        double deadTimeUs;
    };
    for (const Case& c : {Case{{50, 400, 300, 220}, 1}, Case{{50, 200, 300, 220}, 2},
                          Case{{50, 200, 300, -220}, 2}, Case{{60, 500, 400, 300}, 0.5},
                          Case{{50, 1000, 300, 280}, 0.2}}) {
        SCOPED_TRACE(Name(c.in) + " dead time " + std::to_string(c.deadTimeUs));
        const ReportFigures without = Report(c.in.f, c.in.n, c.in.udc, c.in.usin);
        const ReportFigures with = Report(c.in.f, c.in.n, c.in.udc, c.in.usin, 0, c.deadTimeUs);
        const double fs = 2.0 * c.in.n * c.in.f;
        const double slotUs = 1e6 / fs;
        const double square = 4 * c.deadTimeUs * 1e-6 * fs * c.in.udc / Pi;
        const double m = std::abs(static_cast<double>(c.in.usin) / c.in.udc);
        // Beside the model's limit, the equal-area widths' own rounding to 1 us.
        const double limit =
            square * std::asin(std::min(1.0, c.deadTimeUs / (m * slotUs))) + 0.01 * square;
        EXPECT_NEAR(with.deadTimeFundamentalChangeV, -square, limit);
        EXPECT_NEAR(with.fundamental.amplitudeV - without.fundamental.amplitudeV,
                    with.deadTimeFundamentalChangeV, 1e-9 * square);
        ASSERT_EQ(with.deadTimeHarmonics.size(), 5u);
        for (const auto& h : with.deadTimeHarmonics) {
            EXPECT_NEAR(h.amplitudeV, square / h.order, limit) << h.order;
        }
        // Without dead time nothing moves.
        EXPECT_EQ(without.deadTimeFundamentalChangeV, 0);
        for (const auto& h : without.deadTimeHarmonics) EXPECT_EQ(h.amplitudeV, 0);
    }
}

TEST(TableReport, DeadTimeShortensEachPulseFromItsStart) {
    // One pulse of 1167 us at the start of the table's three: 1 us less, by hand.
    const ReportFigures r = Report(50, 3, 300, 220, 0, 100);
    const std::vector<int> widths = TableWidths(50, 3, 300, 220);
    std::vector<int> shortened;
    for (int w : widths) shortened.push_back(w - 100);
    const double slot = 0.02 / 6;
    // The shortened pulses, each ending where the table's did.
    std::vector<tesmora::testing::Edge> pulses;
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 3; ++i) {
            const double end = (i + 0.5) * slot + widths[i] * 0.5e-6 + half * 0.01;
            pulses.push_back({end - shortened[i] * 1e-6, end, half ? -300.0 : 300.0});
        }
    }
    for (int n : {1, 3, 5}) {
        EXPECT_NEAR(r.harmonics.empty() || n == 1 ? r.fundamental.amplitudeV
                                                  : r.harmonics[(n - 3) / 2].amplitudeV,
                    Fourier(pulses, 0.02, n).Amplitude(), 1e-9 * 300)
            << n;
    }
}

TEST(TableReport, GapsShorterThanTheDeadTime) {
    // 50 20 100 220 is over-modulated: some slots have no off-time at all.
    const std::vector<int> widths = TableWidths(50, 20, 100, 220);
    const double slotUs = 500;
    for (double td : {0.0, 5.0, 200.0}) {
        int gaps = 0;
        for (int w : widths) gaps += td > 0 && slotUs - std::min<double>(std::abs(w), slotUs) < td;
        const ReportFigures r = Report(50, 20, 100, 220, 0, td);
        EXPECT_EQ(r.shorterGaps, gaps) << td;
        const bool warned = std::find(r.warnings.begin(), r.warnings.end(),
                                      ReportWarning::GapsShorterThanDeadTime) != r.warnings.end();
        EXPECT_EQ(warned, gaps > 0) << td;
    }
}

TEST(TableReport, FiguresThatDoNotExistAreAbsent) {
    // No pulses, or pulses all of width 0: no fundamental to compare with.
    for (const Inputs& c : {Inputs{50, 0, 300, 220}, Inputs{50, 20, 300, 0},
                            Inputs{50, -5, 300, 220}, Inputs{0, 0, 0, 0}}) {
        SCOPED_TRACE(Name(c));
        const ReportFigures r = Report(c.f, c.n, c.udc, c.usin);
        EXPECT_EQ(r.fundamental.amplitudeV, 0);
        EXPECT_FALSE(r.fundamental.ratioToUsin);
        EXPECT_FALSE(r.fundamental.phaseDeg);
        EXPECT_FALSE(r.thdPercent);
        EXPECT_FALSE(r.thdBandwidthPercent);
        EXPECT_FALSE(r.wthdPercent);
        EXPECT_GE(r.highestOrder, 3);
        for (const auto& h : r.harmonics) {
            EXPECT_EQ(h.amplitudeV, 0);
            EXPECT_FALSE(h.percentOfFundamental);
        }
    }
    const ReportFigures none = Report(50, 0, 300, 220);
    EXPECT_FALSE(none.slotUs);
    EXPECT_FALSE(none.switchingHz);
    EXPECT_FALSE(none.widths.minUs);
    EXPECT_FALSE(none.widths.maxDuty);
    EXPECT_EQ(none.area.tableUs, 0);
    EXPECT_TRUE(none.area.exactUs);
    EXPECT_EQ(none.highestOrder, 3);

    const ReportFigures zero = Report(50, 20, 300, 0);
    EXPECT_EQ(zero.widths.zeroCount, 20);
    EXPECT_EQ(*zero.area.exactUs, 0);
    EXPECT_FALSE(zero.area.errorPercent);  // a share of nothing

    // f = 0 and Udc = 0 with N = 0 do not fail: no width is computed.
    const ReportFigures nothing = Report(0, 0, 0, 0);
    EXPECT_FALSE(nothing.modulationIndex);
    EXPECT_FALSE(nothing.periodUs);
    EXPECT_FALSE(nothing.area.exactUs);
}

TEST(TableReport, DefaultHighestOrderIsFourNPlusOneAtEveryN) {
    EXPECT_EQ(Report(50, 3, 300, 220).highestOrder, 13);
    EXPECT_EQ(Report(50, 200, 300, 220).highestOrder, 801);
    EXPECT_EQ(Report(50, 500, 300, 220).highestOrder, 2001);
    // The first carrier group, at 2N, is in the band from N = 1001 on too.
    EXPECT_EQ(Report(50, 1001, 300, 220).highestOrder, 4005);
    EXPECT_EQ(Report(50, 1001, 300, 220, 9000).highestOrder, 4005);
    // Below, up to 2001 as before.
    EXPECT_EQ(Report(50, 3, 300, 220, 2001).highestOrder, 2001);
    EXPECT_EQ(Report(50, 200, 300, 220, 11).highestOrder, 11);
    EXPECT_EQ(Report(50, 200, 300, 220, 11).harmonics.back().order, 11);
}

TEST(TableReport, AnEvenHighestOrderEndsTheBandOneBelow) {
    // The band of the THD and WTHD holds 3 ... 9 for H = 10: the figures name 9.
    for (int h : {4, 10, 2000}) {
        const ReportFigures r = Report(50, 200, 300, 220, h);
        EXPECT_EQ(r.highestOrder, h - 1);
        EXPECT_EQ(r.harmonics.back().order, h - 1);
        const ReportFigures odd = Report(50, 200, 300, 220, h - 1);
        EXPECT_EQ(r.thdBandwidthPercent, odd.thdBandwidthPercent);
        EXPECT_EQ(r.wthdPercent, odd.wthdPercent);
    }
}

TEST(TableReport, AStartBeginsAfresh) {
    TableReport report(0, 0);
    ComputePulses("50", "200", "300", "-220", report);
    ComputePulses("50", "20", "300", "220", report);
    const ReportFigures again = report.Figures();
    const ReportFigures fresh = Report(50, 20, 300, 220);
    EXPECT_EQ(again.area.tableUs, fresh.area.tableUs);
    EXPECT_EQ(again.fundamental.amplitudeV, fresh.fundamental.amplitudeV);
    EXPECT_EQ(again.warnings, fresh.warnings);
}

}  // namespace
