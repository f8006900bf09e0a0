/*
 * Turns each command-line option into a row of data: its names, how it takes a value, its help
 * lines and a small function that writes the value into CommandLine. A lookup by long name, short
 * name or whole argument walks the one shared table and hands back a pointer to the row, whose
 * apply then stores the value or returns the problem as text. Each row judges its own value alone;
 * what two options mean together can't be settled here, since they may come in either order.
 * Options that share a field overwrite one another, so the last one typed counts.
 */
#include "option_table.h"

#include <cmath>

#include "c_names.h"
#include "c_qualifier.h"
#include "integer_type.h"
#include "option_values.h"
#include "she_options.h"
#include "strict_number.h"
#include "timer_rules.h"
#include "timer_target.h"

namespace tesmora {
namespace {

// Accepts "auto" beside the names FindIntegerType knows, because "auto" is not a type itself but a
// request to choose one later.
bool IsHeaderType(const std::string& text) { return text == "auto" || FindIntegerType(text); }

// The table is data, one row an option, not a function to hold in the head.
std::vector<OptionGroup> MakeTable() {
    // The nesting is group, then heading and options, then one option's fields in the order of
    // struct Option. The texts are string_views, which own nothing, so they must point at string
    // literals or at something else that lives as long as the table.
    return {
        {{},
         {
          {"directory", 'C', OptionValue::Separate, "DIR",
           "write the files into DIR (it must exist)",
            [](CommandLine& c, const std::string& v) {
                // The row only stores the text; whether the directory exists is not tested here.
                // Success is spelled std::string() in these lambdas because their return type is
                // deduced from the return statements, which must all agree; a bare {} would not
                // compile.
                c.directory = v;
                return std::string();
            }},
          {"no-files", 0, OptionValue::None, "",
           "write neither table file (with --report, --plot\n"
           "or --header)",
            [](CommandLine& c, const std::string&) {
                // An option of kind None still gets a string argument, as every apply has the same
                // signature; the row leaves it unnamed and unused.
                c.writeFiles = false;
                return std::string();
            }},
          {"help", 'h', OptionValue::Action, "",
           "show this help and exit",
            [](CommandLine& c, const std::string&) {
                // FindLongOption and FindShortOption pass over this row because of its Action
                // kind, so it is reached through FindActionOption, by "-h" or "--help" as a whole
                // argument.
                c.action = CommandLine::Action::Help;
                return std::string();
            }},
          {"version", 0, OptionValue::Action, "",
           "show the version and exit",
            [](CommandLine& c, const std::string&) {
                c.action = CommandLine::Action::Version;
                return std::string();
            }},
         }},
        {"Report on the output waveform:",
         {
          {"report", 0, OptionValue::AfterEquals, "text|json",
           "print harmonics, THD, modulation and pulse\n"
           "checks on standard output (text by default)",
            [](CommandLine& c, const std::string& v) {
                // The comparison is exact and case counts: "JSON" is refused. A bare --report has
                // to arrive here as "text", the first of the choices in the valueName, since an
                // empty value would end in the error.
                if (v == "text") {
                    c.report.format = ReportOptions::Format::Text;
                } else if (v == "json") {
                    c.report.format = ReportOptions::Format::Json;
                } else {
                    return "--report takes text or json, not '" + v + "'";
                }
                return std::string();
            }},
          {"harmonics", 0, OptionValue::Separate, "H",
           "show orders up to H (3 to 131069; default 4N + 1,\n"
           "at most the larger of 4N + 1 and 2001)",
            [](CommandLine& c, const std::string& v) {
                // The upper bound is 4N + 1 for N = 32767: 4 * 32767 + 1 = 131069. The N of this
                // run may not be known yet while options are read, so only the bound for the
                // largest N can be tested here.
                const auto h = ParseInteger(v);
                // Up to 4N + 1 at the largest N; each report holds it to the
                // larger of 2001 and its own 4N + 1.
                if (!h || *h < 3 || *h > 131069) {
                    return "--harmonics needs a whole number from 3 to 131069, not '" + v + "'";
                }
                c.report.harmonics = *h;
                return std::string();
            }},
          {"dead-time", 0, OptionValue::Separate, "US",
           "the driver's dead time: each pulse starts US later\n"
           "(a shorter one is lost); counts short pulses and gaps",
            [](CommandLine& c, const std::string& v) {
                // Zero is accepted, unlike in the rows that use Positive, so a dead time of 0 can
                // be stated outright.
                const auto us = ParseNumber(v);
                if (!us || *us < 0) {
                    return "--dead-time needs a number of microseconds, 0 or more, not '" + v + "'";
                }
                // The report and the header each keep their own copy. Both must be set together,
                // or the report would judge pulses with another dead time than the one the header
                // is written for.
                c.report.deadTimeUs = *us;
                c.header.deadTimeUs = *us;
                return std::string();
            }},
          {"dead-time-model", 0, OptionValue::Separate, "exact|first-order",
           "a bridge's gaps by the sign of\n"
           "the load's steady-state current at each (default\n"
           "exact, with --load), or of its fundamental",
            [](CommandLine& c, const std::string& v) {
                // Only the choice of model is stored; it needs neither the dead time nor the load
                // to have been read, so the three options can stand in any order.
                if (v == "exact") {
                    c.report.deadTimeModel = DeadTimeModel::Exact;
                } else if (v == "first-order") {
                    c.report.deadTimeModel = DeadTimeModel::FirstOrder;
                } else {
                    return "--dead-time-model needs exact or first-order, not '" + v + "'";
                }
                return std::string();
            }},
          {"compensate-dead-time", 0, OptionValue::None, "",
           "a bridge's table whose pulses make up for\n"
           "the dead time with the load's own current: each slot\n"
           "puts out what it asks (with --dead-time and --load)",
            [](CommandLine& c, const std::string&) {
                // Sets a request only. The dead time and the load it works with come from their
                // own rows, possibly later on the line.
                c.compensateDeadTime = true;
                return std::string();
            }},
          {"load", 0, OptionValue::Separate, "R=OHMS,L=HENRY[,C=FARAD]",
           "the load: R-L in series, or an L-C\n"
           "filter with R across C; adds its current's harmonics,\n"
           "THD, ripple and power",
            [](CommandLine& c, const std::string& v) {
                // ParseLoad fills its result key by key and may stop halfway, so it works on a
                // local Load. c.report.load is set only from a complete one, and a second --load
                // replaces the first as a whole instead of merging with it.
                Load load;
                const std::string problem = ParseLoad(v, load);
                if (!problem.empty()) return problem;
                c.report.load = load;
                return std::string();
            }},
          {"limits", 0, OptionValue::Separate, "ieee1547|iec61000-3-2-a",
           "judge the load's current against\n"
           "IEEE 1547-2018 (with --rated-current A, RMS) or\n"
           "IEC 61000-3-2 Class A, order by order (with --load)",
            [](CommandLine& c, const std::string& v) {
                // Starts from the limits already there, so a rated current given earlier survives.
                // "--rated-current 10 --limits ieee1547" and the reverse order end with the same
                // standard and the same 10 A; a fresh GridLimits here would drop the 10.
                GridLimits limits = c.report.limits.value_or(GridLimits{});
                if (v == "ieee1547") {
                    limits.standard = LimitsStandard::Ieee1547;
                } else if (v == "iec61000-3-2-a") {
                    limits.standard = LimitsStandard::Iec61000_3_2A;
                } else {
                    return "--limits needs ieee1547 or iec61000-3-2-a, not '" + v + "'";
                }
                c.report.limits = limits;
                return std::string();
            }},
          {"rated-current", 0, OptionValue::Separate, "A",
           "the rated current for --limits ieee1547",
            [](CommandLine& c, const std::string& v) {
                // Written as !(*a > 0) and not as *a <= 0 so that a NaN, which fails every
                // comparison, is refused too; isfinite then keeps out infinity.
                const auto a = ParseNumber(v);
                if (!a || !(*a > 0) || !std::isfinite(*a)) {
                    return "--rated-current needs a number of amperes above 0, not '" + v + "'";
                }
                // The counterpart of the --limits row: it changes the current alone and keeps a
                // standard already chosen. It also creates the limits when there are none yet, so
                // c.report.limits being set does not prove that --limits was typed.
                GridLimits limits = c.report.limits.value_or(GridLimits{});
                limits.ratedCurrentA = *a;
                c.report.limits = limits;
                return std::string();
            }},
          {"plot", 0, OptionValue::Separate, "FILE.svg",
           "draw the pulse train and the spectrum as SVG (FILE is\n"
           "relative to the current directory, not to -C)",
            [](CommandLine& c, const std::string& v) {
                // The name is tested first for being a file at all, then for its extension, so
                // "plots/" is reported as a directory and not as a wrong format.
                const std::string problem = FileNameProblem("--plot", v);
                if (!problem.empty()) return problem;
                // Only a different extension is refused: "wave.svg", "wave.SVG" and plain "wave"
                // pass, "wave.png" does not.
                if (NamesAnotherFormat(v)) return "--plot draws SVG: name the file FILE.svg, not '" + v + "'";
                c.report.plotPath = v;
                return std::string();
            }},
          {"lang", 0, OptionValue::Separate, "LANG",
           "zh (default) or en: the language of the text report\n"
           "and of the plot's labels (the JSON report has none)",
            [](CommandLine& c, const std::string& v) {
                // An unknown language leaves the field as it was, because the assignment comes
                // after the test.
                const auto language = ParseReportLanguage(v);
                if (!language) return "--lang needs zh or en, not '" + v + "'";
                c.report.language = *language;
                return std::string();
            }},
         }},
        {"A family of tables, one for each Usin (with --no-files; the fourth value\n"
         "is replaced; at most 1000 tables):",
         {
          {"usin-steps", 0, OptionValue::Separate, "A:B:STEP",
           "Usin from A to B by STEP (ending at the last\n"
           "value before B when STEP does not land on it)",
            [](CommandLine& c, const std::string& v) {
                // The parser replaces c.usinFamily and does not add to it, so of several family
                // options on one line the last one supplies the values.
                const std::string problem = ParseUsinSteps(v, c.usinFamily);
                // Keeps the option and its value as typed, beside the values worked out from them.
                // It is written only on success and always as a pair, so it names the option that
                // filled usinFamily.
                if (problem.empty()) c.familyArguments = {"--usin-steps", v};
                return problem;
            }},
          {"usin-list", 0, OptionValue::Separate, "V1,V2,...",
           "these Usin values\n"
           "The report gives one report each (JSON: tables),\n"
           "the plot the fundamental and WTHD against Usin, the\n"
           "header NAME[NAME_COUNT][NAME_LENGTH], NAME_USIN_V and\n"
           "NAME_INDEX_PERMILLE; with --modulation each table is\n"
           "that bridge (no --csv then)",
            [](CommandLine& c, const std::string& v) {
                // Shares usinFamily and familyArguments with --usin-steps; whichever comes later
                // replaces both, and the two stay in step.
                const std::string problem = ParseUsinList(v, c.usinFamily);
                if (problem.empty()) c.familyArguments = {"--usin-list", v};
                return problem;
            }},
         }},
        {"Firmware header (UTF-8, LF; replaced only when the run succeeds):",
         {
          {"header", 0, OptionValue::Separate, "FILE.h",
           "also write the table as a typed C header",
            [](CommandLine& c, const std::string& v) {
                // Unlike --plot, no extension is asked for: a name such as "table.inc" passes this
                // test.
                const std::string problem = FileNameProblem("--header", v);
                if (!problem.empty()) return problem;
                c.header.path = v;
                return std::string();
            }},
          {"name", 0, OptionValue::Separate, "NAME",
           "the array's name (default SPWMTABLE); NAME_LENGTH\n"
           "and, with a timer clock, NAME_TOP are defined",
            [](CommandLine& c, const std::string& v) {
                // ArrayNameProblem is not told which option it serves, so its message gets the
                // "--name: " prefix here; FileNameProblem is handed the option's name and needs
                // none.
                const std::string problem = ArrayNameProblem(v);
                if (!problem.empty()) return "--name: " + problem;
                c.header.name = v;
                return std::string();
            }},
          {"type", 0, OptionValue::Separate, "TYPE",
           "auto, uint8_t, uint16_t, uint32_t, int8_t, int16_t\n"
           "or int32_t (default auto: the smallest that fits)",
            [](CommandLine& c, const std::string& v) {
                // The name is stored as text, not as the type found, so that "auto" can stay in
                // the field until the values to be held are known.
                if (!IsHeaderType(v)) {
                    return "--type needs auto, uint8_t, uint16_t, uint32_t, int8_t, int16_t or "
                           "int32_t, not '" + v + "'";
                }
                c.header.type = v;
                return std::string();
            }},
          {"per-line", 0, OptionValue::Separate, "K",
           "items to a line (default 10)",
            [](CommandLine& c, const std::string& v) {
                // At least one item a line is required, since a line of zero items would never get
                // through the table. No upper bound is set here.
                const auto k = ParseInteger(v);
                if (!k || *k < 1) return "--per-line needs a whole number of 1 or more, not '" + v + "'";
                c.header.perLine = *k;
                return std::string();
            }},
          {"hex", 0, OptionValue::None, "",
           "hexadecimal (default) or decimal items",
            [](CommandLine& c, const std::string&) {
                // --hex and --dec write the same flag, so "--dec --hex" gives hexadecimal. --hex
                // repeats the default and serves to undo an earlier --dec.
                c.header.hexadecimal = true;
                return std::string();
            }},
          {"dec", 0, OptionValue::None, "",
           "",
            [](CommandLine& c, const std::string&) {
                // The two empty texts of this row are its value name and its help; the empty help
                // makes --help show it on the line of --hex.
                c.header.hexadecimal = false;
                return std::string();
            }},
          {"qualifier", 0, OptionValue::Separate, "TEXT",
           "before the type (default \"static const\"; e.g.\n"
           "\"static const PROGMEM\" or \"static const __code\")",
            [](CommandLine& c, const std::string& v) {
                // It goes into the header as C source, in front of the declaration.
                const std::string problem = QualifierProblem(v);
                // QualifierProblem gives the reason only. The message here puts the rule and the
                // user's text in front of it, so one line shows what is allowed, what was typed
                // and why it failed.
                if (!problem.empty()) {
                    return "--qualifier takes words (static, const, PROGMEM ...) and "
                           "__attribute__((...)), not '" + v + "': " + problem;
                }
                c.header.qualifier = v;
                return std::string();
            }},
          {"timer-clock", 0, OptionValue::Separate, "HZ",
           "values in timer counts at this clock, not in us (also\n"
           "for --csv; with --report or --plot alone too: the\n"
           "report and the plot judge these values as played)",
            [](CommandLine& c, const std::string& v) {
                // Positive writes through its reference only when the value is good and returns
                // the message otherwise, so its result can be passed straight on.
                return Positive("--timer-clock", v, c.header.timerClockHz);
            }},
          {"prescaler", 0, OptionValue::Separate, "P",
           "the timer's prescaler (default 1); auto: the smallest\n"
           "with which the target's registers hold the design",
            [](CommandLine& c, const std::string& v) {
                // auto: the smallest with which the target's registers hold the design.
                c.header.prescalerAuto = v == "auto";
                // The flag above is set anew by every --prescaler, which lets a later number
                // cancel an earlier auto: "--prescaler auto --prescaler 8" ends with the flag
                // false and 8. With auto the numeric field keeps its former value and must not be
                // read as the user's choice until auto is resolved.
                if (c.header.prescalerAuto) return std::string();
                return Positive("--prescaler", v, c.header.prescaler);
            }},
          {"center-aligned", 0, OptionValue::None, "",
           "up-down counting: counts and TOP are halved",
            [](CommandLine& c, const std::string&) {
                // Only the counting mode is recorded. The pulse alignment, which has to follow the
                // timer when there is a clock, is a separate field and is not touched here.
                c.header.centerAligned = true;
                return std::string();
            }},
          {"min-pulse", 0, OptionValue::Separate, "US",
           "make the header's pulses shorter than US zero",
            [](CommandLine& c, const std::string& v) {
                // Zero is refused here, unlike for --dead-time; to have no minimum, leave the
                // option out.
                return Positive("--min-pulse", v, c.header.minPulseUs);
            }},
          {"max-duty", 0, OptionValue::Separate, "D",
           "cap the header's pulses at D times the slot\n"
           "(0 < D <= 1)",
            [](CommandLine& c, const std::string& v) {
                // The range is open at 0 and closed at 1: a cap of 0 would leave no pulse at all,
                // while 1 allows one as long as the slot.
                const auto d = ParseNumber(v);
                if (!d || *d <= 0 || *d > 1) {
                    return "--max-duty needs a number above 0 and at most 1, not '" + v + "'";
                }
                c.header.maxDuty = *d;
                return std::string();
            }},
          {"target", 0, OptionValue::Separate, "T",
           "generic (default), stm32, avr or rp2040 (with\n"
           "--timer-clock): the header adds that timer's register\n"
           "values, NAME_HALF_PERIOD and an init function behind\n"
           "NAME_WANT_INIT, and the report plays them back by its\n"
           "rules; with --dead-time its dead-time registers;\n"
           "bridges (--modulation): stm32 a channel a leg; avr\n"
           "and rp2040 bipolar or unipolar on their two outputs",
            [](CommandLine& c, const std::string& v) {
                // The list of choices in the message comes from TimerTargetChoices, not from a
                // text in this row. The help above is written by hand, so a new target has to be
                // added there as well.
                const auto target = ParseTimerTarget(v);
                if (!target) return "--target needs " + TimerTargetChoices() + ", not '" + v + "'";
                c.header.target = *target;
                return std::string();
            }},
          {"dma-burst", 0, OptionValue::None, "",
           "with --target stm32 and --modulation three-phase: each\n"
           "slot's three CCR values side by side, NAME[LENGTH][3],\n"
           "for a DMA burst through TIMx_DMAR",
            [](CommandLine& c, const std::string&) {
                // Needs a certain target and modulation, but tests neither, as both may still
                // follow on the line.
                c.header.dmaBurst = true;
                return std::string();
            }},
         }},
        {"Bridges and three phases (the classic files are not written for these):",
         {
          {"modulation", 0, OptionValue::Separate, "KIND",
           "unipolar-half (default: the classic table), bipolar,\n"
           "unipolar or three-phase (any N; where 3 does not divide\n"
           "2N each leg has a table of its own), or she (below)",
            [](CommandLine& c, const std::string& v) {
                // "she" is no ModulationKind, so it has a flag of its own and is caught before
                // ParseModulationKind would refuse it. The flag is assigned each time, not just
                // set: "--modulation she --modulation bipolar" ends with it false and the kind
                // bipolar. While it is true, modulation.kind still holds its earlier value and
                // says nothing about the run.
                c.she.wanted = v == "she";
                if (c.she.wanted) return std::string();
                const auto kind = ParseModulationKind(v);
                if (!kind) {
                    return "--modulation needs unipolar-half, bipolar, unipolar, three-phase or she, not '" +
                           v + "'";
                }
                c.modulation.kind = *kind;
                return std::string();
            }},
          {"reference", 0, OptionValue::Separate, "REF",
           "sine (default); for three-phase also third-harmonic,\n"
           "min-max, dpwm-min, dpwm-max, the discontinuous dpwm0,\n"
           "dpwm1, dpwm2, dpwm3, or gdpwm",
            [](CommandLine& c, const std::string& v) {
                // Every known reference is taken here, even one that only three-phase can use,
                // because --modulation may come after it.
                const auto reference = ParseReferenceKind(v);
                if (!reference) {
                    return "--reference needs sine, third-harmonic, min-max, dpwm-min, dpwm-max, "
                           "dpwm0, dpwm1, dpwm2, dpwm3 or gdpwm, not '" + v + "'";
                }
                c.modulation.reference = *reference;
                return std::string();
            }},
          {"clamp-angle", 0, OptionValue::Separate, "DEG",
           "gdpwm: each phase's 60-degree clamp centred DEG after\n"
           "its peak, -30 to 30 (default 0; -30, 0, 30: dpwm0, 1, 2)",
            [](CommandLine& c, const std::string& v) {
                // Both ends belong to the range. They are the cases with names of their own: -30
                // is dpwm0 and 30 is dpwm2, with 0, dpwm1, between them.
                const auto d = ParseNumber(v);
                if (!d || *d < -30 || *d > 30) {
                    return "--clamp-angle needs degrees from -30 to 30 (where each phase's 60 degree "
                           "clamp is centred after its peak), not '" + v + "'";
                }
                c.modulation.clampAngleDeg = *d;
                return std::string();
            }},
          {"sampling", 0, OptionValue::Separate, "RULE",
           "equal-area (default), regular, regular-asymmetric or\n"
           "natural (the last two: two values a slot when centred)",
            [](CommandLine& c, const std::string& v) {
                // The names in the message are written out by hand, as in the help, so a rule
                // added to ParseSamplingRule has to be added in both texts.
                const auto rule = ParseSamplingRule(v);
                if (!rule) {
                    return "--sampling needs equal-area, regular, regular-asymmetric or natural, not '" +
                           v + "'";
                }
                c.modulation.sampling = *rule;
                return std::string();
            }},
          {"alignment", 0, OptionValue::Separate, "A",
           "center (default) or edge; with --timer-clock it follows\n"
           "the timer (--center-aligned: center, else edge)",
            [](CommandLine& c, const std::string& v) {
                // Stores what was asked for. It is not final: with a timer clock the alignment
                // follows --center-aligned, which may be read later.
                const auto alignment = ParsePulseAlignment(v);
                if (!alignment) return "--alignment needs center or edge, not '" + v + "'";
                c.modulation.alignment = *alignment;
                return std::string();
            }},
          {"csv", 0, OptionValue::Separate, "FILE.csv",
           "one row a slot: slot, start_us, each leg's on-time in us\n"
           "(and in counts with --timer-clock)",
            [](CommandLine& c, const std::string& v) {
                // Only the name is tested, not its extension; the path is kept as typed.
                const std::string problem = FileNameProblem("--csv", v);
                if (!problem.empty()) return problem;
                c.csvPath = v;
                return std::string();
            }},
         }},
        {"Selective harmonic elimination (--modulation she; a bipolar H-bridge, +-Udc):",
         {
          {"angles", 0, OptionValue::Separate, "K",
           "switching angles a quarter period, 1 to 12 (default N)",
            [](CommandLine& c, const std::string& v) { return ApplySheOption("angles", v, c.she); }},
          {"eliminate", 0, OptionValue::Separate, "ORDERS",
           "the K - 1 odd orders made zero, e.g. 3,5,7 for one\n"
           "phase (default: the lowest not divisible by 3,\n"
           "5,7,11,...)",
            [](CommandLine& c, const std::string& v) { return ApplySheOption("eliminate", v, c.she); }},
          {"she-solution", 0, OptionValue::Separate, "K",
           "write the K-th listed solution (default: the lowest\n"
           "WTHD; every solution is listed in the report)",
            [](CommandLine& c, const std::string& v) { return ApplySheOption("she-solution", v, c.she); }},
          {"she-levels", 0, OptionValue::Separate, "L",
           "2 (default) or 3: unipolar, pulses of 0 and +-Udc",
            [](CommandLine& c, const std::string& v) { return ApplySheOption("she-levels", v, c.she); }},
         }},
    };
}

}  // namespace

// The table is built at the first call and never changed afterwards, so the Option pointers
// returned by the lookups stay valid until the program ends. C++ also guarantees that the first
// build happens once even when several threads call it.
const std::vector<OptionGroup>& OptionTable() {
    static const std::vector<OptionGroup> table = MakeTable();
    return table;
}

// Takes the name without its "--" and without any "=value". The match is on the whole name: "harm"
// does not find "harmonics". The first match wins, so a long name must not appear twice in the
// table.
const Option* FindLongOption(std::string_view name) {
    for (const OptionGroup& group : OptionTable()) {
        for (const Option& option : group.options) {
            // Skipping Action rows means that "help" gives nullptr here; such options are meant to
            // be found with FindActionOption before this is asked.
            if (option.longName == name && option.value != OptionValue::Action) return &option;
        }
    }
    return nullptr;
}

// Upper and lower case differ: 'C' finds the directory option, 'c' finds nothing.
const Option* FindShortOption(char name) {
    for (const OptionGroup& group : OptionTable()) {
        for (const Option& option : group.options) {
            // The test against 0 is needed because 0 marks a row without a short name. Without it,
            // a name of '\0' would match the first such row, --no-files.
            if (option.shortName != 0 && option.shortName == name && option.value != OptionValue::Action) {
                return &option;
            }
        }
    }
    return nullptr;
}

// Takes the argument with its dashes, unlike the two lookups above, and compares it whole:
// "--help=x" and "-hC" give nullptr.
const Option* FindActionOption(std::string_view argument) {
    for (const OptionGroup& group : OptionTable()) {
        for (const Option& option : group.options) {
            if (option.value != OptionValue::Action) continue;
            // The size is tested before the characters are read, so an empty argument or a lone
            // "-" never leads to an index past its end.
            const bool isShort = option.shortName != 0 && argument.size() == 2 && argument[0] == '-' &&
                                 argument[1] == option.shortName;
            // The first substr must stand before the second: substr(2) throws on an argument
            // shorter than two characters, and only a match with "--" proves there are two. A bare
            // "--" leaves an empty name, which no row has.
            if (isShort || (argument.substr(0, 2) == "--" && argument.substr(2) == option.longName)) return &option;
        }
    }
    return nullptr;
}

}  // namespace tesmora
