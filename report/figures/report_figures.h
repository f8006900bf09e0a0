#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generate_tables.h"
#include "grid_limits.h"
#include "report_settings.h"

namespace tesmora {

// Something in a table that the engineer should look at before using it.
enum class ReportWarning {
    Overmodulation,             // some pulse is wider than its slot
    NegativeWidths,
    ZeroPulses,
    PulsesShorterThanDeadTime,
    LowResolution,              // fewer than 10 distinct widths
    GapsShorterThanDeadTime,    // the off-time Ts - w of some slot is shorter than the dead time
    TableNotSymmetric,          // the table lacks the reference's quarter-period symmetry
    FirstOrderDeadTimeBreaks,   // the first-order dead-time model's figures are not the circuit's
};

// The English code of a warning, as in the JSON form.
std::string_view WarningCode(ReportWarning warning);

struct HarmonicFigure {
    int order = 0;
    double amplitudeV = 0;
    std::optional<double> percentOfFundamental;  // none without a fundamental
};

// A voltage of a bridge besides the report's main output (a leg against the
// DC midpoint, the line-to-line voltage of three phases).
struct VoltageFigures {
    double amplitudeV = 0;  // of the fundamental
    std::optional<double> phaseDeg;
    bool everyOrder = false;  // harmonics hold orders 2 ... H, not only odd ones
    std::vector<HarmonicFigure> harmonics;
    std::optional<double> thdPercent;           // through the RMS
    std::optional<double> thdBandwidthPercent;  // orders up to H
    std::optional<double> wthdPercent;
};

// How the table was modulated, by name (see modulation/ for the meanings).
struct ModulationFigures {
    std::string kind = "unipolar-half";
    std::string reference = "sine";
    std::string sampling = "equal-area";
    std::string alignment = "center";
    std::optional<double> index;  // m: Usin / Udc, 2 Usin / Udc for three phases
    std::string output = "V";     // what the main figures describe: V_AB, V_AN
};

// Every figure of a report. An empty optional is a figure that does not
// exist for these inputs (a period for f = 0, a ratio to a fundamental of 0).
struct ReportFigures {
    TableInputs inputs;
    std::optional<double> modulationIndex;  // Usin / Udc
    std::optional<double> periodUs;         // T
    std::optional<double> slotUs;           // Ts = T / 2N
    std::optional<double> switchingHz;      // 2 N f

    struct Widths {
        std::optional<int> minUs;  // as written, with the sign
        std::optional<int> maxUs;
        int zeroCount = 0;
        int clippedCount = 0;
        std::optional<double> maxDuty;  // the largest |w| / Ts
        int distinctCount = 0;
    } widths;

    struct Area {
        double tableUs = 0;                 // sum of the widths as delivered: at most a slot each
        double demandedUs = 0;              // the same before that clipping (|w| as written)
        double unroundedUs = 0;             // sum of |w| before rounding
        std::optional<double> exactUs;      // |Usin / Udc| * T / pi
        std::optional<double> errorPercent; // (table - exact) / exact
    } area;

    struct Fundamental {
        double amplitudeV = 0;
        std::optional<double> ratioToUsin;
        std::optional<double> phaseDeg;  // of V1 sin(wt + phase)
    } fundamental;

    std::vector<HarmonicFigure> harmonics;  // odd orders 3 ... highestOrder
    int highestOrder = 0;                   // H, or H - 1 for an even H
    std::optional<double> thdPercent;           // all harmonics, through the RMS
    std::optional<double> thdBandwidthPercent;  // orders up to H
    std::optional<double> wthdPercent;          // orders up to H, each over its order

    double deadTimeUs = 0;
    int shorterPulses = 0;  // non-zero pulses shorter than the dead time
    int shorterGaps = 0;    // slots whose off-time is shorter than the dead time
    double deadTimeFundamentalChangeV = 0;  // V1 with the dead time minus V1 without
    std::vector<HarmonicFigure> deadTimeHarmonics;  // of the difference it makes, 3 ... 11
    // For a bridge with a dead time: how its gaps were solved.
    struct DeadTimeSolution {
        std::string model = "first-order";  // or "exact"
        int passes = 1;                     // steady states solved
        bool converged = true;              // the last pass changed no gap's rail
        bool cycle = false;                 // the rails came back to ones seen before
        int unsettledGaps = 0;              // not converged: gaps whose rail the solved current contradicts
        int relaxedPeriods = 0;             // periods the circuit was run forward where the passes swung
        int gaps = 0;                       // of one leg in one period
        int againstFundamental = 0;         // gaps whose rail the fundamental would not pick
        std::vector<double> crossingGapsUs;  // starts of the gaps in which the current changed sign
    };
    std::optional<DeadTimeSolution> deadTimeSolution;
    // --compensate-dead-time: the table's values moved to give back the
    // gaps' volt-seconds; the figures before (the uncompensated table with
    // the dead time) and after, each against the uncompensated table
    // without it.
    struct Compensation {
        int passes = 0;
        bool settled = true;
        int clippedSlots = 0;
        double lastMoveNs = 0;   // the largest change of a value in the last pass
        double deadTimeUs = 0;   // compensated for (a target's dead-time generator's own)
        struct Order {
            int order = 0;
            double beforeA = 0;
            double afterA = 0;
        };
        // The load's current, compensated (after) and not (before).
        struct AtLoad {
            double impedanceScale = 1;   // R, L and 1 / C scaled: the same current, scaled
            double inductanceScale = 1;  // L alone: the load's angle moves
            double fundamentalChangeV = 0;
            double fundamentalChangeBeforeV = 0;
            double fundamentalA = 0;
            double fundamentalBeforeA = 0;
            std::vector<Order> harmonics;  // orders 3 ... 13
        };
        AtLoad asked;
        // The same table at 0.5 and 2 times the load's impedance, then with
        // 0.5 and 2 times its L.
        std::vector<AtLoad> otherLoads;
    };
    std::optional<Compensation> compensation;

    // With the firmware's values (--timer-clock, --min-pulse, --max-duty):
    // what they change against the exact widths.
    struct Timer {
        std::optional<double> tickNs;  // none: the values are microseconds
        std::optional<double> top;
        std::optional<double> achievedSwitchingHz;
        std::optional<double> achievedOutputHz;
        bool centreAligned = false;
        std::optional<double> autoPrescaler;  // the one --prescaler auto picked
        double largestWidthErrorNs = 0;     // of the rounding, before the limits
        double quantizationChangeV = 0;     // V1 rounded minus V1 exact
        int minPulseChanged = 0;
        int maxDutyChanged = 0;
        double limitsChangeV = 0;           // V1 with the limits minus without
        // --target: whose registers play the values back, their values, and
        // the slots it cannot play as asked.
        std::string target;  // empty: generic counts
        std::vector<std::pair<std::string, double>> registers;
        int inexactSlots = 0;
        int deadTimeClippedSlots = 0;  // pulses shortened to keep the low side's dead time
        std::optional<double> playbackChangeV;  // V1 as played minus the values' own
    };
    std::optional<Timer> timer;

    // With --load: the current through the load's inductor (or R alone).
    struct Current {
        Load load;
        double fundamentalA = 0;
        std::optional<double> phaseDeg;  // of I1 sin(wt + phase)
        std::vector<HarmonicFigure> harmonics;  // amplitudes in A, odd orders 3 ... H
        std::optional<double> thdPercent;       // orders up to H
        double ripplePeakToPeakA = 0;
        bool rippleExact = true;  // false: summed from the harmonics up to H (with C)
        double powerW = 0;        // of the fundamental, into R
        // For drawing: the lowest and highest current in each of equal parts of one period.
        std::vector<double> low;
        std::vector<double> high;
    };
    std::optional<Current> current;

    // A bridge's switching over one period, without dead time: what a
    // discontinuous reference is chosen by (see switching_loss.h).
    struct Switching {
        int edgesPerLeg = 0;                   // leg A's edges in one period
        std::optional<double> lossIndexA;      // sum of |i| at those edges, A; with an R-L load, L > 0
        // Every leg's (they differ where legs B and C have tables of their
        // own), and the sums over the legs, which the comparisons use.
        struct Leg {
            char name = 'A';
            int edges = 0;
            std::optional<double> lossIndexA;
        };
        std::vector<Leg> legs;
        int edgesAllLegs = 0;
        std::optional<double> lossIndexAllLegsA;
        std::string noIndexReason;             // why there is no index (a report_language piece); empty with one
        std::optional<double> relativeToSine;  // over the sine's, the same sampling and load
        std::optional<double> loadAngleDeg;    // how far the current's fundamental lags the voltage's
        struct Reference {
            std::string name;
            int edgesPerLeg = 0;
            std::optional<double> lossIndexA;
            std::optional<double> relativeToSine;
            int edgesAllLegs = 0;
            std::optional<double> lossIndexAllLegsA;
        };
        std::vector<Reference> references;  // three phases with a load: each reference at this load
        std::string least;                  // the reference with the smallest index among them
    };
    std::optional<Switching> switching;

    // With --limits and --load: the current's harmonics against a grid's limits.
    std::optional<LimitsFigures> limits;

    std::vector<ReportWarning> warnings;

    // With a modulation option or a kind of bridge of its own; none for the
    // classic report, whose figures and form stay as they were.
    std::optional<ModulationFigures> modulation;
    bool everyOrder = false;  // harmonics hold orders 2 ... H (no half-wave symmetry)
    std::optional<VoltageFigures> pole;        // leg A against the DC midpoint
    std::optional<VoltageFigures> lineToLine;  // three phases: V_AB
};

// The one figure that judges a table: the current's THD when the load is
// known, else the WTHD, which weighs each harmonic by 1/h as an inductive
// load does.
struct JudgingFigure {
    std::string_view key;  // as in the JSON form: "current.thd_percent" or "wthd_percent"
    std::optional<double> value;
};
JudgingFigure JudgingFigureOf(const ReportFigures& figures);

}  // namespace tesmora
