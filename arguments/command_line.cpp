#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <version>

#include "c_names.h"
#include "c_qualifier.h"
#include "integer_type.h"
#include "number_text.h"
#include "run_error.h"
#include "timer_rules.h"
#include "timer_target.h"

namespace tesmora {
namespace {

// "-220", "-.5" and a lone "-" are values, not options.
bool LooksLikeOption(const std::string& argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;
    const char next = argument[1];
    return !((next >= '0' && next <= '9') || next == '.');
}

CommandLine UsageError(std::string message) {
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.error = std::move(message);
    return result;
}

#if !defined(__cpp_lib_to_chars)
// For a standard library without floating-point from_chars (libc++ before
// 17, as Emscripten ships it): the decimal shapes from_chars takes, read by
// strtod, whose point there is always ".". Letters (hexadecimal, inf, nan)
// and blanks are turned away first, as from_chars turns them away or they
// end as a number that is not finite.
std::optional<double> ParseDecimal(const std::string& whole) {
    const char* first = whole.data();
    const char* last = first + whole.size();
    if (first != last && *first == '+') ++first;
    if (first == last || *first == '+') return std::nullopt;
    for (const char* p = first; p != last; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return std::nullopt;
        }
    }
    const std::string text(first, last);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    // Beyond a double's range: 0 for a number that is not (a subnormal is kept).
    if (errno == ERANGE && value == 0) return std::nullopt;
    return value;
}
#endif

// Option values are read strictly: the whole text must be the number, and
// a finite one.
template <typename Number>
std::optional<Number> ParseStrictly(const std::string& text) {
    Number value{};
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

std::optional<double> ParseNumber(const std::string& text) {
#if defined(__cpp_lib_to_chars)
    return ParseStrictly<double>(text);
#else
    return ParseDecimal(text);
#endif
}
std::optional<int> ParseInteger(const std::string& text) { return ParseStrictly<int>(text); }

bool IsHeaderType(const std::string& text) { return text == "auto" || FindIntegerType(text); }

// One option: its names, whether it takes a value, and what it does with it.
// The handler returns an error text, empty when the value is good.
struct Option {
    std::string_view longName;
    char shortName;  // 0: none
    bool takesValue;
    std::function<std::string(CommandLine&, const std::string&)> apply;
};

// --header, --plot and --csv name a file: a path that ends in a separator, "." or
// ".." names a directory whether or not one is there.
std::string FileNameProblem(const std::string& option, const std::string& path) {
    if (path.empty()) return option + " needs a file name";
    const std::filesystem::path name =
        std::filesystem::path(std::u8string(path.begin(), path.end())).filename();
    if (name.empty() || name == "." || name == "..") {
        return option + " " + path + ": names a directory, not a file";
    }
    return {};
}

// A file name whose extension is another format's (p.png): the SVG inside
// would be read as that. No extension, or ".svg" in any case, is fine.
bool NamesAnotherFormat(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension != "svg";
}

std::string Positive(const std::string& name, const std::string& text, double& out) {
    const auto value = ParseNumber(text);
    if (!value || *value <= 0) return name + " needs a positive number, not '" + text + "'";
    out = *value;
    return {};
}

// R=OHMS,L=HENRY[,C=FARAD]: each key once, R finite and positive, L and C
// finite and not negative, a capacitor only behind an inductor.
std::string ParseLoad(const std::string& text, Load& load) {
    const std::string usage = "--load needs R=OHMS,L=HENRY[,C=FARAD], not '" + text + "'";
    bool seen[3] = {false, false, false};
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const std::size_t equals = item.find('=');
        if (equals != 1) return usage;
        const std::string key = item.substr(0, 1);
        const auto value = ParseNumber(item.substr(2));
        const std::size_t k = key == "R" ? 0 : key == "L" ? 1 : key == "C" ? 2 : 3;
        if (k == 3) return "--load: unknown key '" + key + "' (R, L and C are known)";
        if (seen[k]) return "--load: " + key + " is given twice";
        seen[k] = true;
        if (!value) return usage;
        if (k == 0) {
            if (*value <= 0) return "--load: R needs a positive number of ohms, not '" + item.substr(2) + "'";
            load.ohms = *value;
        } else {
            if (*value < 0) return "--load: " + key + " must not be negative, not '" + item.substr(2) + "'";
            (k == 1 ? load.henry : load.farad) = *value + 0.0;
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    if (!seen[0]) return "--load needs R=OHMS";
    if (load.farad > 0 && load.henry <= 0) return "--load: C needs an L above 0 in front of it";
    return {};
}

// A Usin of a family as a value text: up to twelve significant digits, so
// that 0.1 steps read 0.3, not 0.30000000000000004.
std::string UsinText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value + 0.0);
    return text;
}

std::string TooMany(double count) {
    std::string shown;
    if (!std::isfinite(count)) {
        shown = "more than can be counted";
    } else if (count < 1e15) {
        shown = std::to_string(static_cast<unsigned long long>(count));
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", count);
        shown = std::string("about ") + text;
    }
    return "a family has at most " + std::to_string(MaxFamilyTables) + " tables, not " + shown;
}

// A:B:STEP, from A towards B; a step that does not land on B ends at the
// last value before it.
std::string ParseUsinSteps(const std::string& text, std::vector<std::string>& family) {
    const std::string usage = "--usin-steps needs A:B:STEP, three numbers, not '" + text + "'";
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) return usage;
    const auto a = ParseNumber(text.substr(0, first));
    const auto b = ParseNumber(text.substr(first + 1, second - first - 1));
    const auto step = ParseNumber(text.substr(second + 1));
    if (!a || !b || !step) return usage;
    if (*step == 0 || (*b - *a) * *step < 0) {
        return "--usin-steps: the step " + text.substr(second + 1) + " does not lead from " +
               text.substr(0, first) + " to " + text.substr(first + 1, second - first - 1);
    }
    // Each value from A by multiplication, so no error piles up; a hair of
    // slack keeps a B that the steps land on.
    const double steps = std::floor((*b - *a) / *step * (1 + 1e-12) + 1e-9);
    if (!(steps + 1 <= static_cast<double>(MaxFamilyTables))) {
        return TooMany(steps + 1);
    }
    family.clear();
    for (int k = 0; k <= static_cast<int>(steps); ++k) family.push_back(UsinText(*a + k * *step));
    return {};
}

std::string ParseUsinList(const std::string& text, std::vector<std::string>& family) {
    const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    if (count > MaxFamilyTables) return TooMany(static_cast<double>(count));
    family.clear();
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        const auto value = ParseNumber(item);
        if (!value) return "--usin-list needs numbers separated by commas, not '" + item + "'";
        family.push_back(UsinText(*value));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return {};
}

const std::vector<Option>& Options() {
    static const std::vector<Option> options{
        {"directory", 'C', true,
         [](CommandLine& c, const std::string& v) {
             c.directory = v;
             return std::string();
         }},
        {"no-files", 0, false,
         [](CommandLine& c, const std::string&) {
             c.writeFiles = false;
             return std::string();
         }},
        {"harmonics", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto h = ParseInteger(v);
             // Up to 4N + 1 at the largest N; each report holds it to the
             // larger of 2001 and its own 4N + 1.
             if (!h || *h < 3 || *h > 131069) {
                 return "--harmonics needs a whole number from 3 to 131069, not '" + v + "'";
             }
             c.report.harmonics = *h;
             return std::string();
         }},
        {"dead-time", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto us = ParseNumber(v);
             if (!us || *us < 0) {
                 return "--dead-time needs a number of microseconds, 0 or more, not '" + v + "'";
             }
             c.report.deadTimeUs = *us;
             c.header.deadTimeUs = *us;
             return std::string();
         }},
        {"dead-time-model", 0, true,
         [](CommandLine& c, const std::string& v) {
             if (v == "exact") {
                 c.report.deadTimeModel = DeadTimeModel::Exact;
             } else if (v == "first-order") {
                 c.report.deadTimeModel = DeadTimeModel::FirstOrder;
             } else {
                 return "--dead-time-model needs exact or first-order, not '" + v + "'";
             }
             return std::string();
         }},
        {"load", 0, true,
         [](CommandLine& c, const std::string& v) {
             Load load;
             const std::string problem = ParseLoad(v, load);
             if (!problem.empty()) return problem;
             c.report.load = load;
             return std::string();
         }},
        {"lang", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto language = ParseReportLanguage(v);
             if (!language) return "--lang needs zh or en, not '" + v + "'";
             c.report.language = *language;
             return std::string();
         }},
        {"limits", 0, true,
         [](CommandLine& c, const std::string& v) {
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
        {"rated-current", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto a = ParseNumber(v);
             if (!a || !(*a > 0) || !std::isfinite(*a)) {
                 return "--rated-current needs a number of amperes above 0, not '" + v + "'";
             }
             GridLimits limits = c.report.limits.value_or(GridLimits{});
             limits.ratedCurrentA = *a;
             c.report.limits = limits;
             return std::string();
         }},
        {"usin-steps", 0, true,
         [](CommandLine& c, const std::string& v) {
             const std::string problem = ParseUsinSteps(v, c.usinFamily);
             if (problem.empty()) c.familyArguments = {"--usin-steps", v};
             return problem;
         }},
        {"usin-list", 0, true,
         [](CommandLine& c, const std::string& v) {
             const std::string problem = ParseUsinList(v, c.usinFamily);
             if (problem.empty()) c.familyArguments = {"--usin-list", v};
             return problem;
         }},
        {"plot", 0, true,
         [](CommandLine& c, const std::string& v) {
             const std::string problem = FileNameProblem("--plot", v);
             if (!problem.empty()) return problem;
             if (NamesAnotherFormat(v)) return "--plot draws SVG: name the file FILE.svg, not '" + v + "'";
             c.report.plotPath = v;
             return std::string();
         }},
        {"header", 0, true,
         [](CommandLine& c, const std::string& v) {
             const std::string problem = FileNameProblem("--header", v);
             if (!problem.empty()) return problem;
             c.header.path = v;
             return std::string();
         }},
        {"name", 0, true,
         [](CommandLine& c, const std::string& v) {
             const std::string problem = ArrayNameProblem(v);
             if (!problem.empty()) return "--name: " + problem;
             c.header.name = v;
             return std::string();
         }},
        {"type", 0, true,
         [](CommandLine& c, const std::string& v) {
             if (!IsHeaderType(v)) {
                 return "--type needs auto, uint8_t, uint16_t, uint32_t, int8_t, int16_t or "
                        "int32_t, not '" + v + "'";
             }
             c.header.type = v;
             return std::string();
         }},
        {"per-line", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto k = ParseInteger(v);
             if (!k || *k < 1) return "--per-line needs a whole number of 1 or more, not '" + v + "'";
             c.header.perLine = *k;
             return std::string();
         }},
        {"hex", 0, false,
         [](CommandLine& c, const std::string&) {
             c.header.hexadecimal = true;
             return std::string();
         }},
        {"dec", 0, false,
         [](CommandLine& c, const std::string&) {
             c.header.hexadecimal = false;
             return std::string();
         }},
        {"qualifier", 0, true,
         [](CommandLine& c, const std::string& v) {
             // It goes into the header as C source, in front of the declaration.
             const std::string problem = QualifierProblem(v);
             if (!problem.empty()) {
                 return "--qualifier takes words (static, const, PROGMEM ...) and "
                        "__attribute__((...)), not '" + v + "': " + problem;
             }
             c.header.qualifier = v;
             return std::string();
         }},
        {"timer-clock", 0, true,
         [](CommandLine& c, const std::string& v) {
             return Positive("--timer-clock", v, c.header.timerClockHz);
         }},
        {"prescaler", 0, true,
         [](CommandLine& c, const std::string& v) {
             // auto: the smallest with which the target's registers hold the design.
             c.header.prescalerAuto = v == "auto";
             if (c.header.prescalerAuto) return std::string();
             return Positive("--prescaler", v, c.header.prescaler);
         }},
        {"center-aligned", 0, false,
         [](CommandLine& c, const std::string&) {
             c.header.centerAligned = true;
             return std::string();
         }},
        {"target", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto target = ParseTimerTarget(v);
             if (!target) return "--target needs " + TimerTargetChoices() + ", not '" + v + "'";
             c.header.target = *target;
             return std::string();
         }},
        {"dma-burst", 0, false,
         [](CommandLine& c, const std::string&) {
             c.header.dmaBurst = true;
             return std::string();
         }},
        {"min-pulse", 0, true,
         [](CommandLine& c, const std::string& v) {
             return Positive("--min-pulse", v, c.header.minPulseUs);
         }},
        {"modulation", 0, true,
         [](CommandLine& c, const std::string& v) {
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
        {"reference", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto reference = ParseReferenceKind(v);
             if (!reference) {
                 return "--reference needs sine, third-harmonic, min-max, dpwm-min, dpwm-max, "
                        "dpwm0, dpwm1, dpwm2, dpwm3 or gdpwm, not '" + v + "'";
             }
             c.modulation.reference = *reference;
             return std::string();
         }},
        {"clamp-angle", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto d = ParseNumber(v);
             if (!d || *d < -30 || *d > 30) {
                 return "--clamp-angle needs degrees from -30 to 30 (where each phase's 60 degree "
                        "clamp is centred after its peak), not '" + v + "'";
             }
             c.modulation.clampAngleDeg = *d;
             return std::string();
         }},
        {"sampling", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto rule = ParseSamplingRule(v);
             if (!rule) {
                 return "--sampling needs equal-area, regular, regular-asymmetric or natural, not '" +
                        v + "'";
             }
             c.modulation.sampling = *rule;
             return std::string();
         }},
        {"alignment", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto alignment = ParsePulseAlignment(v);
             if (!alignment) return "--alignment needs center or edge, not '" + v + "'";
             c.modulation.alignment = *alignment;
             return std::string();
         }},
        {"angles", 0, true, [](CommandLine& c, const std::string& v) { return ApplySheOption("angles", v, c.she); }},
        {"eliminate", 0, true,
         [](CommandLine& c, const std::string& v) { return ApplySheOption("eliminate", v, c.she); }},
        {"she-solution", 0, true,
         [](CommandLine& c, const std::string& v) { return ApplySheOption("she-solution", v, c.she); }},
        {"she-levels", 0, true,
         [](CommandLine& c, const std::string& v) { return ApplySheOption("she-levels", v, c.she); }},
        {"csv", 0, true,
         [](CommandLine& c, const std::string& v) {
             const std::string problem = FileNameProblem("--csv", v);
             if (!problem.empty()) return problem;
             c.csvPath = v;
             return std::string();
         }},
        {"max-duty", 0, true,
         [](CommandLine& c, const std::string& v) {
             const auto d = ParseNumber(v);
             if (!d || *d <= 0 || *d > 1) {
                 return "--max-duty needs a number above 0 and at most 1, not '" + v + "'";
             }
             c.header.maxDuty = *d;
             return std::string();
         }},
    };
    return options;
}

// The edits (insertions, deletions, changes, swaps of neighbours) from a to b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// "; did you mean --dead-time?" for a long option a few edits from a known
// one (--deadtime, --dead_time, --harmonic); empty when none is that close.
std::string Suggestion(const std::string& shown) {
    if (shown.rfind("--", 0) != 0 || shown.size() < 4) return {};
    const std::string name = shown.substr(2);
    std::vector<std::string_view> names{"report", "help", "version"};
    for (const Option& option : Options()) names.push_back(option.longName);
    std::string_view best;
    std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 4) + 1;
    for (const std::string_view candidate : names) {
        std::string spelled(name);
        std::replace(spelled.begin(), spelled.end(), '_', '-');
        const std::size_t distance = EditDistance(spelled, candidate);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (best.empty()) return {};
    return "; did you mean --" + std::string(best) + "?";
}

const Option* FindLong(std::string_view name) {
    for (const Option& option : Options()) {
        if (option.longName == name) return &option;
    }
    return nullptr;
}

const Option* FindShort(char name) {
    for (const Option& option : Options()) {
        if (option.shortName != 0 && option.shortName == name) return &option;
    }
    return nullptr;
}

// The kinds of bridge: what they write, and their alignment against the
// timer. Resolves the alignment in c.
std::string CheckModulation(CommandLine& c, const std::function<bool(std::string_view)>& was) {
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
std::string CheckTarget(const CommandLine& c, const std::function<bool(std::string_view)>& was) {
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
        return option + " makes the registers of one table; a family (--" +
               (was("usin-steps") ? "usin-steps" : "usin-list") + ") leaves --target out";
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
std::string CheckTimer(CommandLine& c, const std::function<bool(std::string_view)>& was) {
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

// Options that only mean something together with another.
std::string CheckCombinations(CommandLine& c, const std::vector<std::string>& given) {
    auto was = [&](std::string_view name) {
        for (const std::string& g : given) {
            if (g == name) return true;
        }
        return false;
    };
    // Each output once: a second would silently win over the first.
    for (const char* name : {"directory", "header", "plot", "csv", "report"}) {
        if (std::count(given.begin(), given.end(), name) > 1) {
            return std::string("--") + name + " is given twice: a run makes each output once";
        }
    }
    if (const std::string problem = SheArgumentsProblem(c, given); !problem.empty()) return problem;
    if (const std::string problem = CheckModulation(c, was); !problem.empty()) return problem;
    if (was("hex") && was("dec")) return "--hex and --dec exclude each other";
    if (was("usin-steps") && was("usin-list")) return "--usin-steps and --usin-list exclude each other";
    if (!c.modulation.Classic()) {
        const std::string kind(Name(c.modulation.kind));
        // The CSV lists the slots of one table.
        if (!c.usinFamily.empty() && !c.csvPath.empty()) {
            return std::string("a family of tables (--") + (was("usin-steps") ? "usin-steps" : "usin-list") +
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
        // The table files hold one table.
        if (c.writeFiles) return std::string("a family of tables (--") + (was("usin-steps") ? "usin-steps" : "usin-list") +
                                 ") writes no table files: add --no-files";
        if (!c.report.Wanted() && !c.header.Wanted()) {
            return "a family of tables needs --report, --plot or --header";
        }
    }
    if (was("dead-time-model")) {
        if (c.modulation.Classic()) {
            return std::string("--dead-time-model needs --modulation bipolar, unipolar or three-phase: "
                               "the classic pulse train has no legs");
        }
        if (!was("dead-time")) return std::string("--dead-time-model needs --dead-time");
    }
    if (const std::string problem = CheckTarget(c, was); !problem.empty()) return problem;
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
    if (!c.report.Wanted()) {
        // A target's header makes its dead-time registers of it.
        const bool deadTimeRegisters = c.header.target != TimerTarget::Generic && c.header.Wanted();
        for (const char* name : {"harmonics", "dead-time", "dead-time-model", "load", "limits"}) {
            if (deadTimeRegisters && std::string_view(name) == "dead-time") continue;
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
    if (c.header.timerClockHz == 0) {
        for (const char* name : {"prescaler", "center-aligned"}) {
            if (was(name)) return std::string("--") + name + " needs --timer-clock";
        }
    } else if (!std::isfinite(c.header.timerClockHz / c.header.prescaler)) {
        // No count, TOP or width could be written down at such a rate.
        return "--prescaler is too small for --timer-clock: the timer would count faster than any "
               "number holds; use a larger prescaler";
    }
    if (!c.writeFiles && !c.report.Wanted() && !c.header.Wanted() && c.csvPath.empty()) {
        return "--no-files needs --report, --plot or --header";
    }
    return CheckTimer(c, was);
}

}  // namespace

std::string UsageText() {
    return "Usage: tesmora-tables [-C DIR] [OPTIONS] [FREQUENCY DIVISIONS UDC USIN]\n"
           "Writes the SPWM pulse-width table of one half period into\n"
           "\"SPWM脉宽数组表16进制.txt\" and \"SPWM脉宽数组表10进制.txt\".\n"
           "With no values the defaults 50 200 300 220 are used. The values are\n"
           "whole numbers, in this order:\n"
           "  FREQUENCY  the output sine's frequency in Hz (not the switching frequency)\n"
           "  DIVISIONS  the pulses in 0-180 degrees; a slot is 1e6 / (2 FREQUENCY\n"
           "             DIVISIONS) us, and each width is whole microseconds\n"
           "  UDC        the DC supply, the square wave's amplitude, in V\n"
           "  USIN       the sine's amplitude in V, at most UDC\n"
           "Each is the number its text starts with, rounded (a half to the even\n"
           "one); a text read otherwise, a USIN above UDC and a table of zero widths\n"
           "are warned about on stderr (in Chinese, in English with --lang en).\n"
           "\n"
           "  -C, --directory DIR  write the files into DIR (it must exist)\n"
           "      --no-files       write neither table file (with --report, --plot\n"
           "                       or --header)\n"
           "  -h, --help           show this help and exit\n"
           "      --version        show the version and exit\n"
           "\n"
           "Report on the output waveform:\n"
           "      --report[=text|json]  print harmonics, THD, modulation and pulse\n"
           "                       checks on standard output (text by default)\n"
           "      --harmonics H    show orders up to H (3 to 131069; default 4N + 1,\n"
           "                       at most the larger of 4N + 1 and 2001)\n"
           "      --dead-time US   the driver's dead time: each pulse starts US later\n"
           "                       (a shorter one is lost); counts short pulses and gaps\n"
           "      --dead-time-model exact|first-order  a bridge's gaps by the sign of\n"
           "                       the load's steady-state current at each (default\n"
           "                       exact, with --load), or of its fundamental\n"
           "      --load R=OHMS,L=HENRY[,C=FARAD]  the load: R-L in series, or an L-C\n"
           "                       filter with R across C; adds its current's harmonics,\n"
           "                       THD, ripple and power\n"
           "      --limits ieee1547|iec61000-3-2-a  judge the load's current against\n"
           "                       IEEE 1547-2018 (with --rated-current A, RMS) or\n"
           "                       IEC 61000-3-2 Class A, order by order (with --load)\n"
           "      --rated-current A  the rated current for --limits ieee1547\n"
           "      --plot FILE.svg  draw the pulse train and the spectrum as SVG (FILE is\n"
           "                       relative to the current directory, not to -C)\n"
           "      --lang LANG      zh (default) or en: the language of the text report\n"
           "                       and of the plot's labels (the JSON report has none)\n"
           "\n"
           "A family of tables, one for each Usin (with --no-files; the fourth value\n"
           "is replaced; at most 1000 tables):\n"
           "      --usin-steps A:B:STEP  Usin from A to B by STEP (ending at the last\n"
           "                       value before B when STEP does not land on it)\n"
           "      --usin-list V1,V2,...  these Usin values\n"
           "                       The report gives one report each (JSON: tables),\n"
           "                       the plot the fundamental and WTHD against Usin, the\n"
           "                       header NAME[NAME_COUNT][NAME_LENGTH], NAME_USIN_V and\n"
           "                       NAME_INDEX_PERMILLE; with --modulation each table is\n"
           "                       that bridge (no --csv then)\n"
           "\n"
           "Firmware header (UTF-8, LF; replaced only when the run succeeds):\n"
           "      --header FILE.h  also write the table as a typed C header\n"
           "      --name NAME      the array's name (default SPWMTABLE); NAME_LENGTH\n"
           "                       and, with a timer clock, NAME_TOP are defined\n"
           "      --type TYPE      auto, uint8_t, uint16_t, uint32_t, int8_t, int16_t\n"
           "                       or int32_t (default auto: the smallest that fits)\n"
           "      --per-line K     items to a line (default 10)\n"
           "      --hex, --dec     hexadecimal (default) or decimal items\n"
           "      --qualifier TEXT before the type (default \"static const\"; e.g.\n"
           "                       \"static const PROGMEM\" or \"static const __code\")\n"
           "      --timer-clock HZ values in timer counts at this clock, not in us (also\n"
           "                       for --csv; with --report or --plot alone too: the\n"
           "                       report and the plot judge these values as played)\n"
           "      --prescaler P    the timer's prescaler (default 1); auto: the smallest\n"
           "                       with which the target's registers hold the design\n"
           "      --center-aligned up-down counting: counts and TOP are halved\n"
           "      --min-pulse US   make the header's pulses shorter than US zero\n"
           "      --max-duty D     cap the header's pulses at D times the slot\n"
           "                       (0 < D <= 1)\n"
           "      --target T       generic (default), stm32, avr or rp2040 (with\n"
           "                       --timer-clock): the header adds that timer's register\n"
           "                       values, NAME_HALF_PERIOD and an init function behind\n"
           "                       NAME_WANT_INIT, and the report plays them back by its\n"
           "                       rules; with --dead-time its dead-time registers;\n"
           "                       bridges (--modulation): stm32 a channel a leg; avr\n"
           "                       and rp2040 bipolar or unipolar on their two outputs\n"           "      --dma-burst      with --target stm32 and --modulation three-phase: each\n"
           "                       slot's three CCR values side by side, NAME[LENGTH][3],\n"
           "                       for a DMA burst through TIMx_DMAR\n"
           "\n"
           "Bridges and three phases (the classic files are not written for these):\n"
           "      --modulation KIND  unipolar-half (default: the classic table), bipolar,\n"
           "                       unipolar or three-phase (any N; where 3 does not divide\n"
           "                       2N each leg has a table of its own), or she (below)\n"
           "      --reference REF  sine (default); for three-phase also third-harmonic,\n"
           "                       min-max, dpwm-min, dpwm-max, the discontinuous dpwm0,\n"
           "                       dpwm1, dpwm2, dpwm3, or gdpwm\n"
           "      --clamp-angle DEG  gdpwm: each phase's 60-degree clamp centred DEG after\n"
           "                       its peak, -30 to 30 (default 0; -30, 0, 30: dpwm0, 1, 2)\n"
           "      --sampling RULE  equal-area (default), regular, regular-asymmetric or\n"
           "                       natural (the last two: two values a slot when centred)\n"
           "      --alignment A    center (default) or edge; with --timer-clock it follows\n"
           "                       the timer (--center-aligned: center, else edge)\n"
           "      --csv FILE.csv   one row a slot: slot, start_us, each leg's on-time in us\n"
           "                       (and in counts with --timer-clock)\n"
           "\n"
           "Selective harmonic elimination (--modulation she; a bipolar H-bridge, +-Udc):\n"
           "      --angles K       switching angles a quarter period, 1 to 12 (default N)\n"
           "      --eliminate ORDERS  the K - 1 odd orders made zero, e.g. 3,5,7 for one\n"
           "                       phase (default: the lowest not divisible by 3,\n"
           "                       5,7,11,...)\n"
           "      --she-solution K  write the K-th listed solution (default: the lowest\n"
           "                       WTHD; every solution is listed in the report)\n"
           "      --she-levels L   2 (default) or 3: unipolar, pulses of 0 and +-Udc\n"
           "\n"
           "Exit status: 0 on success, 1 if the run fails, 2 on a usage error or a\n"
           "header that cannot be made as asked (nothing is written then).\n";
}

std::vector<OptionName> OptionNames() {
    std::vector<OptionName> names;
    for (const Option& option : Options()) {
        names.push_back({std::string(option.longName), option.shortName, option.takesValue});
    }
    return names;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    std::vector<std::string> values;
    std::vector<std::string> given;  // long names of the options seen
    bool optionsEnded = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        if (optionsEnded || !LooksLikeOption(argument)) {
            values.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (argument == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        }
        const Option* option = nullptr;
        std::optional<std::string> value;  // given in the same argument
        std::string shown = argument;
        if (argument.rfind("--", 0) == 0) {
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(2, equals == std::string::npos
                                                            ? std::string::npos
                                                            : equals - 2);
            shown = "--" + name;
            if (equals != std::string::npos) value = argument.substr(equals + 1);
            if (name == "report") {
                // The form only follows "=", so "--report 50 ..." keeps its values.
                const std::string format = value.value_or("text");
                if (format == "text") {
                    result.report.format = ReportOptions::Format::Text;
                } else if (format == "json") {
                    result.report.format = ReportOptions::Format::Json;
                } else {
                    return UsageError("--report takes text or json, not '" + format + "'");
                }
                given.push_back(name);
                continue;
            }
            option = FindLong(name);
        } else {
            option = FindShort(argument[1]);
            if (option && argument.size() > 2) value = argument.substr(2);  // -Cout
        }
        if (option == nullptr) return UsageError("unknown option " + argument + Suggestion(shown));
        if (!option->takesValue) {
            if (value) return UsageError(shown + " takes no value");
        } else if (!value) {
            if (k + 1 == arguments.size()) return UsageError(shown + " needs a value");
            value = arguments[++k];
        }
        const std::string error = option->apply(result, value.value_or(std::string()));
        if (!error.empty()) return UsageError(error);
        given.emplace_back(option->longName);
    }
    if (values.size() == 4) {
        for (std::size_t k = 0; k < 4; ++k) result.values[k] = values[k];
    } else if (!values.empty()) {
        return UsageError("expected 4 values, got " + std::to_string(values.size()));
    }
    const std::string error = CheckCombinations(result, given);
    if (!error.empty()) return UsageError(error);
    return result;
}

}  // namespace tesmora
