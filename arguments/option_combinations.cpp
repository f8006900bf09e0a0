#include "option_combinations.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

#include "c_names.h"
#include "number_text.h"
#include "run_error.h"
#include "she_options.h"
#include "timer_rules.h"
#include "timer_target.h"

namespace tesmora {
namespace {

// The options given, by their long names.
class GivenOptions {
public:
    explicit GivenOptions(const std::vector<std::string>& names) : names_(names) {}
    bool operator()(std::string_view name) const { return Count(name) > 0; }
    std::size_t Count(std::string_view name) const {
        return static_cast<std::size_t>(std::count(names_.begin(), names_.end(), name));
    }
    // The option that made the family.
    std::string Family() const { return (*this)("usin-steps") ? "usin-steps" : "usin-list"; }

private:
    const std::vector<std::string>& names_;
};

// The kinds of bridge: what they write, and their alignment against the
// timer. Resolves the alignment in c.
std::string CheckModulation(CommandLine& c, const GivenOptions& was) {
    for (const char* name : {"modulation", "reference", "sampling", "alignment"}) {
        if (was(name)) c.modulationGiven = true;
    }
    if (was("clamp-angle") && c.modulation.reference != ReferenceKind::Gdpwm) {
        return std::string("--clamp-angle places the clamps of --reference gdpwm; dpwm0, dpwm1 and "
                           "dpwm2 are gdpwm at -30, 0 and 30");
    }
    const bool timer = c.header.timerClockHz > 0;
    if (timer) {
        // The timer's counting decides where its pulses sit.
        const PulseAlignment counted = c.header.centerAligned ? PulseAlignment::Center : PulseAlignment::Edge;
        if (was("alignment") && c.modulation.alignment != counted) {
            return c.header.centerAligned
                       ? std::string("--alignment edge contradicts --center-aligned: an up-down "
                                     "counting timer centres its pulses; drop one of them")
                       : std::string("--alignment center needs --center-aligned with --timer-clock: "
                                     "an up-counting timer puts its pulses at the slot's start");
        }
        c.modulation.alignment = counted;
        // With a timer the alignment is its counting: --alignment center alone is refused above.
        if (c.modulation.sampling == SamplingRule::RegularAsymmetric && !c.header.centerAligned) {
            return std::string("--sampling regular-asymmetric samples both halves of a centred pulse: "
                               "with --timer-clock add --center-aligned (an up-down counting timer), "
                               "or use --sampling regular");
        }
    }
    const std::string_view problem = SettingsProblem(c.modulation);
    if (!problem.empty()) return std::string(problem);
    c.report.edgeAligned = c.modulation.alignment == PulseAlignment::Edge;
    c.report.showModulation = c.modulationGiven || c.report.edgeAligned;
    const std::string kind(Name(c.modulation.kind));
    if (c.modulation.Classic()) {
        if (!c.csvPath.empty()) {
            return std::string("--csv needs --modulation bipolar, unipolar or three-phase; the "
                               "classic table is in its two files");
        }
        return {};
    }
    if (!c.report.Wanted() && !c.header.Wanted() && c.csvPath.empty()) {
        return "--modulation " + kind + " writes neither classic table file: add --header, --csv, "
               "--report or --plot";
    }
    // The classic files are only the classic table's.
    c.writeFiles = false;
    return {};
}

// Where --target can be used: the options it needs and the runs it serves.
std::string CheckTarget(const CommandLine& c, const GivenOptions& was) {
    const TimerTarget target = c.header.target;
    if (c.header.dmaBurst && (target != TimerTarget::Stm32 || c.modulation.kind != ModulationKind::ThreePhase ||
                              !c.header.Wanted())) {
        return std::string("--dma-burst needs --target stm32, --modulation three-phase and --header: it lays "
                           "out the three CCR values of each slot for TIM1's DMA burst");
    }
    if (target == TimerTarget::Generic) return {};
    const std::string option = "--target " + std::string(Name(target));
    if (!c.header.Wanted() && !c.report.Wanted()) return option + " needs --header, --report or --plot";
    if (c.header.timerClockHz == 0) return option + " needs --timer-clock: its registers count that clock";
    if (!c.modulation.Classic()) {
        if (!c.header.Wanted()) return option + " with --modulation needs --header: the registers are the header's";
    }
    if (!c.usinFamily.empty()) {
        return option + " makes the registers of one table; a family (--" + was.Family() +
               ") leaves --target out";
    }
    // Its header follows the device header, whose names it must not take.
    if (target == TimerTarget::Stm32) {
        if (const std::string problem = Stm32NameProblem(c.header.name); !problem.empty()) {
            return "--name with " + option + ": " + problem;
        }
    }
    return {};
}

// The design's four values, when they convert and make slots; none leaves
// their faults to the run, which reports them as it always has.
std::optional<TableInputs> DesignInputs(const CommandLine& c) {
    try {
        const auto& v = c.values;
        const TableInputs inputs = ConvertInputs(v[0], v[1], v[2], v[3]);
        if (inputs.pulses < 1 || inputs.frequency == 0) return std::nullopt;
        return inputs;
    } catch (const RunError&) {
        return std::nullopt;
    }
}

TimerUse TimerUseOf(ModulationKind kind) {
    switch (kind) {
    case ModulationKind::UnipolarHalf: return TimerUse::Classic;
    case ModulationKind::Bipolar: return TimerUse::Bipolar;
    case ModulationKind::Unipolar: return TimerUse::Unipolar;
    case ModulationKind::ThreePhase: return TimerUse::ThreePhase;
    }
    return TimerUse::Classic;
}

// The timer's rules are the firmware's: the parser asks them of the design
// and resolves --prescaler auto by them.
std::string CheckTimer(CommandLine& c, const GivenOptions& was) {
    if (c.header.TimerCounts()) {
        const std::string settings = TimerSettingsProblem(c.header, TimerUseOf(c.modulation.kind));
        if (!settings.empty()) return settings;
    }
    // Solved angles have no slots: their schedule checks its own period.
    if (c.she.wanted) return {};
    const std::optional<TableInputs> inputs = DesignInputs(c);
    if (!inputs) return {};
    if (was("dead-time")) {
        if (const std::string problem = DeadTimeProblem(c.report.deadTimeUs, *inputs); !problem.empty()) {
            return problem;
        }
    }
    if (!c.header.TimerCounts()) return {};
    // The classic table's pulses can be longer than their slot; a bridge's are not.
    const double longest = c.modulation.Classic() ? ClassicLongestShare(*inputs) : 1.0;
    if (c.header.prescalerAuto) {
        const auto prescaler = SmallestFittingPrescaler(c.header, *inputs, longest);
        if (!prescaler) {
            return "--prescaler auto: no prescaler of --target " + std::string(Name(c.header.target)) +
                   " makes the design fit at " + NumberText(c.header.timerClockHz) + " Hz";
        }
        c.header.prescaler = *prescaler;
    }
    return MakeTimer(c.header, *inputs, 1, longest).problem;
}

// Each output once: a second would silently win over the first. And the
// options that exclude each other.
std::string CheckOnce(const GivenOptions& was) {
    for (const char* name : {"directory", "header", "plot", "csv", "report"}) {
        if (was.Count(name) > 1) return std::string("--") + name + " is given twice: a run makes each output once";
    }
    return {};
}

std::string CheckExclusions(const GivenOptions& was) {
    if (was("hex") && was("dec")) return "--hex and --dec exclude each other";
    if (was("usin-steps") && was("usin-list")) return "--usin-steps and --usin-list exclude each other";
    return {};
}

// A bridge's outputs, and a family's: the CSV lists the slots of one table,
// the table files hold one table.
std::string CheckBridgeAndFamily(const CommandLine& c, const GivenOptions& was) {
    if (!c.modulation.Classic()) {
        const std::string kind(Name(c.modulation.kind));
        if (!c.usinFamily.empty() && !c.csvPath.empty()) {
            return "a family of tables (--" + was.Family() +
                   ") has no CSV: the CSV lists the slots of one table; run once for each Usin";
        }
        if (!c.header.Wanted() && c.csvPath.empty()) {
            for (const char* name : {"timer-clock", "prescaler", "center-aligned", "min-pulse", "max-duty"}) {
                if (was(name)) {
                    return std::string("--") + name + " with --modulation " + kind +
                           " needs --header or --csv; the report of a bridge judges its exact slots";
                }
            }
        }
    }
    if (!c.usinFamily.empty()) {
        if (c.writeFiles) return "a family of tables (--" + was.Family() + ") writes no table files: add --no-files";
        if (!c.report.Wanted() && !c.header.Wanted()) {
            return "a family of tables needs --report, --plot or --header";
        }
    }
    return {};
}

// The report's models of the dead time and the grid's limits.
std::string CheckReportModels(const CommandLine& c, const GivenOptions& was) {
    if (was("dead-time-model")) {
        if (c.modulation.Classic()) {
            return std::string("--dead-time-model needs --modulation bipolar, unipolar or three-phase: "
                               "the classic pulse train has no legs");
        }
        if (!was("dead-time")) return std::string("--dead-time-model needs --dead-time");
    }
    return {};
}

// A compensated table is moved for one dead time and one load's current,
// as the exact steady state solves them.
std::string CheckCompensation(const CommandLine& c, const GivenOptions& was) {
    if (!was("compensate-dead-time")) return {};
    if (c.she.wanted) {
        return std::string("--compensate-dead-time needs --modulation bipolar, unipolar or three-phase: "
                           "--modulation she's edges are solved angles, not slots");
    }
    if (c.modulation.Classic()) {
        return std::string("--compensate-dead-time needs --modulation bipolar, unipolar or three-phase: the classic "
                           "pulse train has no legs whose gaps the load's current could be solved in");
    }
    if (!was("dead-time") || !was("load")) {
        return std::string("--compensate-dead-time needs --dead-time and --load: the table is compensated for "
                           "that dead time with that load's current");
    }
    if (!(c.report.load->henry > 0)) {
        return std::string("--compensate-dead-time needs a load with L > 0: without inductance the current "
                           "has no steady state through the gaps to compensate for");
    }
    if (c.report.deadTimeModel == DeadTimeModel::FirstOrder) {
        return std::string("--compensate-dead-time is worked out on the exact steady state: "
                           "--dead-time-model first-order cannot judge it");
    }
    return {};
}

std::string CheckLimits(const CommandLine& c, const GivenOptions& was) {
    if (was("rated-current") && !was("limits")) return std::string("--rated-current needs --limits ieee1547");
    if (was("limits")) {
        if (!was("load")) return std::string("--limits needs --load: the limits judge the load's current");
        const bool ieee = c.report.limits->standard == LimitsStandard::Ieee1547;
        if (ieee && !was("rated-current")) {
            return std::string("--limits ieee1547 needs --rated-current: its limits are shares of it");
        }
        if (!ieee && was("rated-current")) {
            return std::string("--rated-current needs --limits ieee1547: IEC 61000-3-2's limits are amperes");
        }
    }
    return {};
}

// Options that shape an output which is not asked for.
std::string CheckCompanions(const CommandLine& c, const GivenOptions& was) {
    if (!c.report.Wanted()) {
        // A target's header makes its dead-time registers of it.
        const bool deadTimeRegisters = c.header.target != TimerTarget::Generic && c.header.Wanted();
        for (const char* name : {"harmonics", "dead-time", "dead-time-model", "load", "limits"}) {
            if (deadTimeRegisters && std::string_view(name) == "dead-time") continue;
            // A compensated header or CSV is moved for them.
            const bool compensated = c.compensateDeadTime && (std::string_view(name) == "dead-time" ||
                                                              std::string_view(name) == "load");
            if (compensated) continue;
            if (was(name)) return std::string("--") + name + " needs --report or --plot";
        }
    }
    if (!c.header.Wanted()) {
        for (const char* name : {"name", "type", "per-line", "hex", "dec", "qualifier"}) {
            if (was(name)) return std::string("--") + name + " needs --header";
        }
    }
    // The firmware's values: for the header, or for the report of what it plays back.
    if (!c.header.Wanted() && !c.report.Wanted()) {
        for (const char* name : {"timer-clock", "prescaler", "center-aligned", "min-pulse", "max-duty"}) {
            // The CSV has timer counts too.
            const std::string_view n(name);
            const bool forCsv = !c.csvPath.empty() &&
                                (n == "timer-clock" || n == "prescaler" || n == "center-aligned");
            if (was(name) && !forCsv) return std::string("--") + name + " needs --header, --report or --plot";
        }
    }
    return {};
}

std::string CheckTimerClock(const CommandLine& c, const GivenOptions& was) {
    if (c.header.timerClockHz == 0) {
        for (const char* name : {"prescaler", "center-aligned"}) {
            if (was(name)) return std::string("--") + name + " needs --timer-clock";
        }
    } else if (!std::isfinite(c.header.timerClockHz / c.header.prescaler)) {
        // No count, TOP or width could be written down at such a rate.
        return "--prescaler is too small for --timer-clock: the timer would count faster than any "
               "number holds; use a larger prescaler";
    }
    return {};
}

}  // namespace

// One rule after the other, each trusting those before it; their order is
// the order of their messages when a line breaks several.
std::string CheckCombinations(CommandLine& c, const std::vector<std::string>& given) {
    const GivenOptions was(given);
    const std::function<std::string()> rules[] = {
        [&] { return CheckOnce(was); },
        [&] { return SheArgumentsProblem(c, given); },
        [&] { return CheckModulation(c, was); },
        [&] { return CheckExclusions(was); },
        [&] { return CheckBridgeAndFamily(c, was); },
        [&] { return CheckReportModels(c, was); },
        [&] { return CheckCompensation(c, was); },
        [&] { return CheckTarget(c, was); },
        [&] { return CheckLimits(c, was); },
        [&] { return CheckCompanions(c, was); },
        [&] { return CheckTimerClock(c, was); },
        [&] {
            const bool nothing = !c.writeFiles && !c.report.Wanted() && !c.header.Wanted() && c.csvPath.empty();
            return std::string(nothing ? "--no-files needs --report, --plot or --header" : "");
        },
        [&] { return CheckTimer(c, was); },
    };
    for (const auto& rule : rules) {
        if (std::string problem = rule(); !problem.empty()) return problem;
    }
    return {};
}

}  // namespace tesmora
