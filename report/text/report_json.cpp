/*
 * Writes the report's figures as one JSON object, indented by two and closed by a line end.
 * ReportJson fills an ordered document section by section, so the keys come out in the order they
 * are assigned. The long harmonic lists enter it only as marker strings; after the dump,
 * SplicedDocument finds each marker and has AppendHarmonics write the list in its place. A marker
 * put into the document therefore needs an entry in the table of lists at the end of ReportJson,
 * with the depth at which its key stands.
 */
#include "report_json.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "report_language.h"

namespace tesmora {
namespace {

using nlohmann::ordered_json;

// An absent figure keeps its key and gets null, so a reader can tell it from a figure that is 0.
template <typename T>
ordered_json OrNull(const std::optional<T>& value) {
    // Parentheses matter here: with braces the library can take a single value as an array of one
    // element.
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

// Lists of harmonics are written as text, in exactly the layout of
// dump(2), instead of as one document per order (a report of 131065 orders
// in three voltages took six times its text as documents): a marker stands
// in their place in the document and the text goes straight into the
// report in its place.
void AppendHarmonics(std::string& s, const std::vector<HarmonicFigure>& harmonics, const char* amplitudeKey,
                     int depth) {
    // dump(2) writes an empty array as [] on the same line, without the line ends and indents used
    // below.
    if (harmonics.empty()) {
        s += "[]";
        return;
    }
    // depth is the nesting of the list's own key. At depth 1 the closing bracket has 2 spaces, the
    // braces of an item 4 and its keys 6; at depth 2 each has 2 more.
    const std::string outer(static_cast<std::size_t>(2 * depth), ' ');
    const std::string item = outer + "  ";
    const std::string key = item + "  \"";
    s += "[\n";
    // The numbers of a few thousand orders dumped at once, then taken apart
    // at the commas (no number has one): the numbers as dump writes them.
    constexpr std::size_t Block = 4096;
    ordered_json numbers = ordered_json::array();
    std::string all;
    std::size_t at = 0;
    // Returns the next number of the dumped block and steps over the comma or bracket behind it.
    // From "[12.5,4.0,7.25,null]" with at = 1 it finds the comma at 5, returns "12.5" and leaves
    // at = 6. The view points into all, so it has to be used before the next block is dumped.
    auto next = [&] {
        const std::size_t end = all.find_first_of(",]", at);
        const std::string_view number(all.data() + at, end - at);
        at = end + 1;
        return number;
    };
    for (std::size_t k = 0; k < harmonics.size(); ++k) {
        if (k % Block == 0) {
            numbers.clear();
            // Two values go in for each order, amplitude first, then percentage. The two calls of
            // next() below take them in that same order; a value added here without a call there
            // would shift all the numbers after it.
            for (std::size_t b = k; b < std::min(harmonics.size(), k + Block); ++b) {
                numbers.push_back(harmonics[b].amplitudeV);
                numbers.push_back(OrNull(harmonics[b].percentOfFundamental));
            }
            all = numbers.dump();
            // Skips the opening bracket of the new block.
            at = 1;
        }
        const HarmonicFigure& h = harmonics[k];
        s += item;
        s += "{\n";
        s += key;
        s += "order\": ";
        s += std::to_string(h.order);
        s += ",\n";
        s += key;
        s += amplitudeKey;
        s += "\": ";
        s += next();
        s += ",\n";
        s += key;
        s += "percent_of_fundamental\": ";
        s += next();
        s += "\n";
        s += item;
        // The last item has no comma behind its brace, as JSON requires.
        s += k + 1 < harmonics.size() ? "},\n" : "}\n";
    }
    s += outer;
    s += "]";
}

// A list written in place of its marker.
struct Spliced {
    // The marker as put into the document, before dump adds quotes and escapes.
    std::string marker;
    // Not owned: it points into the report's figures, which have to outlive the splicing.
    const std::vector<HarmonicFigure>* harmonics;
    const char* amplitudeKey;
    int depth;
};

// The document with each marker (a string value, as dumped with its
// quotes) replaced by its list, built once.
std::string SplicedDocument(const std::string& document, const std::vector<Spliced>& lists) {
    std::vector<std::pair<std::size_t, const Spliced*>> places;
    std::size_t size = document.size();
    for (const Spliced& list : lists) {
        // The marker is searched for in its dumped form, quotes and escapes included, because that
        // is how it stands in the text. Only the first occurrence counts, and a marker that is not
        // there is passed over.
        const std::size_t at = document.find(ordered_json(list.marker).dump());
        if (at == std::string::npos) continue;
        places.emplace_back(at, &list);
        // An estimate of the text per order, 144 bytes at depth 1, so that a long list does not
        // make the string grow again and again. It affects only the reservation, not the result.
        size += list.harmonics->size() * (4 * (static_cast<std::size_t>(2 * list.depth) + 6) + 112);
    }
    // The copying below moves forward through the document once, so the places have to be in text
    // order whatever the order of the lists.
    std::sort(places.begin(), places.end());
    std::string s;
    // The one byte more leaves room for the line end that ReportJson appends.
    s.reserve(size + 1);
    std::size_t from = 0;
    for (const auto& [at, list] : places) {
        s.append(document, from, at - from);
        AppendHarmonics(s, *list->harmonics, list->amplitudeKey, list->depth);
        // Continues behind the closing quote of the marker, so that nothing of the string is left
        // in the report.
        from = at + ordered_json(list->marker).dump().size();
    }
    s.append(document, from, std::string::npos);
    return s;
}

// Each marker begins with a control character, which dump writes as an escape. The search for a
// quoted marker therefore does not stop at the plain key "harmonics", which several sections have.
const std::string HarmonicsMarker = "\x01harmonics";
const std::string CurrentMarker = "\x01current harmonics";
const std::string PoleMarker = "\x01pole harmonics";
const std::string LineMarker = "\x01line harmonics";

// A compensated table at one load: the figures after, those before beside them.
ordered_json AtLoadJson(const ReportFigures::Compensation::AtLoad& a) {
    // Started as an array explicitly: a default document is null, and an empty list would then be
    // written as null instead of []. The other lists built in this way need it for the same
    // reason.
    ordered_json orders = ordered_json::array();
    for (const auto& h : a.harmonics) orders.push_back({{"order", h.order}, {"before_a", h.beforeA}, {"after_a", h.afterA}});
    return {{"fundamental_change_v", a.fundamentalChangeV},
            {"fundamental_change_before_v", a.fundamentalChangeBeforeV},
            {"fundamental_a", a.fundamentalA},
            {"fundamental_before_a", a.fundamentalBeforeA},
            {"harmonics", std::move(orders)}};
}

// The figures at the load asked for stand directly among the compensation's own keys, while each
// further load becomes an element of "other_loads" with its two scales in front. update overwrites
// equal keys, so a name added here must not be one that AtLoadJson uses.
ordered_json CompensationJson(const ReportFigures::Compensation& c) {
    ordered_json j = {{"passes", c.passes},
                      {"settled", c.settled},
                      {"clipped_slots", c.clippedSlots},
                      {"last_move_ns", c.lastMoveNs},
                      {"dead_time_us", c.deadTimeUs}};
    j.update(AtLoadJson(c.asked));
    ordered_json others = ordered_json::array();
    for (const auto& a : c.otherLoads) {
        // The scales are set before update, which puts them first in the element.
        ordered_json o = {{"impedance_scale", a.impedanceScale}, {"inductance_scale", a.inductanceScale}};
        o.update(AtLoadJson(a));
        others.push_back(std::move(o));
    }
    j["other_loads"] = std::move(others);
    return j;
}

}  // namespace

// Figures that may be missing are written as null through OrNull. Whole sections differ: "timer"
// and "current" are null when absent, whereas "limits", "switching", "modulation", "pole" and
// "line_to_line" are left out altogether.
std::string ReportJson(const ReportFigures& r) {
    ordered_json j;
    j["inputs"] = {{"frequency_hz", r.inputs.frequency},
                   {"pulses", r.inputs.pulses},
                   {"udc_v", r.inputs.udc},
                   {"usin_v", r.inputs.usin}};
    j["modulation_index"] = OrNull(r.modulationIndex);
    j["period_us"] = OrNull(r.periodUs);
    j["slot_us"] = OrNull(r.slotUs);
    j["switching_hz"] = OrNull(r.switchingHz);
    j["widths"] = {{"min_us", OrNull(r.widths.minUs)},
                   {"max_us", OrNull(r.widths.maxUs)},
                   {"zero_count", r.widths.zeroCount},
                   {"clipped_count", r.widths.clippedCount},
                   {"max_duty", OrNull(r.widths.maxDuty)},
                   {"distinct_count", r.widths.distinctCount}};
    j["area"] = {{"table_us", r.area.tableUs},
                 {"demanded_us", r.area.demandedUs},
                 {"unrounded_us", r.area.unroundedUs},
                 {"exact_us", OrNull(r.area.exactUs)},
                 {"error_percent", OrNull(r.area.errorPercent)}};
    j["fundamental"] = {{"amplitude_v", r.fundamental.amplitudeV},
                        {"ratio_to_usin", OrNull(r.fundamental.ratioToUsin)},
                        {"phase_deg", OrNull(r.fundamental.phaseDeg)}};
    // Only the marker goes in here; the list itself is written after the dump.
    j["harmonics"] = HarmonicsMarker;
    j["thd_percent"] = OrNull(r.thdPercent);
    j["thd_bandwidth_percent"] = OrNull(r.thdBandwidthPercent);
    j["thd_bandwidth_order"] = r.highestOrder;
    j["wthd_percent"] = OrNull(r.wthdPercent);
    // This list is built as ordinary documents and needs no marker.
    ordered_json deadTimeHarmonics = ordered_json::array();
    for (const HarmonicFigure& h : r.deadTimeHarmonics) {
        deadTimeHarmonics.push_back({{"order", h.order},
                                     {"amplitude_v", h.amplitudeV},
                                     {"percent_of_fundamental", OrNull(h.percentOfFundamental)}});
    }
    j["dead_time"] = {{"us", r.deadTimeUs},
                      {"shorter_pulses", r.shorterPulses},
                      {"shorter_gaps", r.shorterGaps},
                      {"fundamental_change_v", r.deadTimeFundamentalChangeV},
                      {"harmonics", std::move(deadTimeHarmonics)}};
    if (r.deadTimeSolution) {
        const ReportFigures::DeadTimeSolution& s = *r.deadTimeSolution;
        // The reference stays valid only while no key is added to j itself: an ordered document
        // keeps its members in a vector, which may move them as it grows. The lines below add keys
        // to d alone.
        ordered_json& d = j["dead_time"];
        d["model"] = s.model;
        d["passes"] = s.passes;
        d["converged"] = s.converged;
        d["cycle"] = s.cycle;
        d["unsettled_gaps"] = s.unsettledGaps;
        d["relaxed_periods"] = s.relaxedPeriods;
        d["gaps"] = s.gaps;
        d["against_fundamental"] = s.againstFundamental;
        d["crossing_gaps_us"] = s.crossingGapsUs;
    }
    if (r.compensation) j["dead_time"]["compensation"] = CompensationJson(*r.compensation);
    if (r.limits) {
        const LimitsFigures& l = *r.limits;
        ordered_json orders = ordered_json::array();
        for (const LimitsFigures::Order& o : l.orders) {
            orders.push_back({{"order", o.order}, {"value", o.value}, {"limit", o.limit}, {"pass", o.pass}});
        }
        j["limits"] = {{"standard", l.standard},
                       {"rated_current_a", OrNull(l.ratedCurrentA)},
                       {"unit", l.percentOfRated ? "percent_of_rated" : "a_rms"},
                       {"orders", std::move(orders)},
                       {"last_order", l.lastOrder},
                       {"complete", l.complete},
                       {"total", OrNull(l.total)},
                       {"total_limit", OrNull(l.totalLimit)},
                       {"pass", l.pass}};
    }
    if (r.timer) {
        const ReportFigures::Timer& t = *r.timer;
        j["timer"] = {{"tick_ns", OrNull(t.tickNs)},
                      {"top", OrNull(t.top)},
                      {"center_aligned", t.centreAligned},
                      {"achieved_switching_hz", OrNull(t.achievedSwitchingHz)},
                      {"achieved_output_hz", OrNull(t.achievedOutputHz)},
                      {"quantization", {{"largest_width_error_ns", t.largestWidthErrorNs},
                                        {"fundamental_change_v", t.quantizationChangeV}}},
                      {"limits", {{"min_pulse_changed", t.minPulseChanged},
                                  {"max_duty_changed", t.maxDutyChanged},
                                  {"fundamental_change_v", t.limitsChangeV}}}};
        // The key appears only when the figure is set, so its absence differs from false.
        if (t.autoPrescaler) j["timer"]["prescaler_auto"] = *t.autoPrescaler;
        // The target's keys are written only when it has a name; "registers" is then an object
        // even if it is empty.
        if (!t.target.empty()) {
            ordered_json registers = ordered_json::object();
            // Registers keep the order of the list and are written as whole numbers. A name that
            // came twice would keep its first place with the last value.
            for (const auto& [name, value] : t.registers) registers[name] = static_cast<long long>(value);
            j["timer"]["target"] = t.target;
            j["timer"]["registers"] = std::move(registers);
            j["timer"]["inexact_slots"] = t.inexactSlots;
            j["timer"]["dead_time_clipped_slots"] = t.deadTimeClippedSlots;
            j["timer"]["playback_change_v"] = OrNull(t.playbackChangeV);
        }
    } else {
        j["timer"] = nullptr;
    }
    if (r.current) {
        const ReportFigures::Current& c = *r.current;
        j["current"] = {{"load", {{"r_ohm", c.load.ohms}, {"l_h", c.load.henry}, {"c_f", c.load.farad}}},
                        {"fundamental_a", c.fundamentalA},
                        {"phase_deg", OrNull(c.phaseDeg)},
                        {"harmonics", CurrentMarker},
                        {"thd_percent", OrNull(c.thdPercent)},
                        {"ripple_peak_to_peak_a", c.ripplePeakToPeakA},
                        {"ripple_exact", c.rippleExact},
                        {"power_w", c.powerW}};
    } else {
        j["current"] = nullptr;
    }
    if (r.switching) {
        const ReportFigures::Switching& w = *r.switching;
        ordered_json references = ordered_json::array();
        for (const ReportFigures::Switching::Reference& x : w.references) {
            references.push_back({{"reference", x.name},
                                  {"edges_per_leg", x.edgesPerLeg},
                                  {"loss_index_a", OrNull(x.lossIndexA)},
                                  {"relative_to_sine", OrNull(x.relativeToSine)},
                                  {"edges_all_legs", x.edgesAllLegs},
                                  {"loss_index_all_legs_a", OrNull(x.lossIndexAllLegsA)}});
        }
        ordered_json legs = ordered_json::array();
        for (const ReportFigures::Switching::Leg& x : w.legs) {
            // The leg's one-letter name is made a string, because the library writes a bare char
            // as a number.
            legs.push_back({{"leg", std::string(1, x.name)}, {"edges", x.edges}, {"loss_index_a", OrNull(x.lossIndexA)}});
        }
        j["switching"] = {{"edges_per_leg", w.edgesPerLeg},
                          {"loss_index_a", OrNull(w.lossIndexA)},
                          {"legs", std::move(legs)},
                          {"edges_all_legs", w.edgesAllLegs},
                          {"loss_index_all_legs_a", OrNull(w.lossIndexAllLegsA)},
                          {"no_index_reason", w.noIndexReason.empty() ? ordered_json(nullptr)
                                                                       : ordered_json(InLanguage(ReportLanguage::English, w.noIndexReason))},
                          {"relative_to_sine", OrNull(w.relativeToSine)},
                          {"load_angle_deg", OrNull(w.loadAngleDeg)},
                          {"references", std::move(references)},
                          {"least", w.least.empty() ? ordered_json(nullptr) : ordered_json(w.least)}};
    }
    // The figure to judge the table by is chosen by JudgingFigureOf, and its key is written beside
    // the value so that a reader knows which one it is.
    const JudgingFigure judge = JudgingFigureOf(r);
    j["judged_by"] = {{"figure", std::string(judge.key)}, {"value", OrNull(judge.value)}};
    ordered_json warnings = ordered_json::array();
    // Warnings are written as codes, in the order in which the figures list them.
    for (ReportWarning w : r.warnings) warnings.push_back(std::string(WarningCode(w)));
    j["warnings"] = std::move(warnings);
    if (r.modulation) {
        const ModulationFigures& m = *r.modulation;
        j["modulation"] = {{"kind", m.kind},
                           {"reference", m.reference},
                           {"sampling", m.sampling},
                           {"alignment", m.alignment},
                           {"index", OrNull(m.index)},
                           {"output", m.output},
                           {"every_order", r.everyOrder}};
    }
    if (r.pole) {
        j["pole"] = {{"fundamental_v", r.pole->amplitudeV},
                     {"phase_deg", OrNull(r.pole->phaseDeg)},
                     {"harmonics", PoleMarker}};
    }
    if (r.lineToLine) {
        j["line_to_line"] = {{"fundamental_v", r.lineToLine->amplitudeV},
                             {"phase_deg", OrNull(r.lineToLine->phaseDeg)},
                             {"harmonics", LineMarker},
                             {"thd_percent", OrNull(r.lineToLine->thdPercent)},
                             {"thd_bandwidth_percent", OrNull(r.lineToLine->thdBandwidthPercent)},
                             {"wthd_percent", OrNull(r.lineToLine->wthdPercent)}};
    }
    // The conditions are those under which the markers were set above. "harmonics" stands at the
    // top level, hence depth 1; the other lists are inside an object of their own, hence 2. A
    // wrong depth would still give valid JSON, but with indents that do not match the rest.
    std::vector<Spliced> lists{{HarmonicsMarker, &r.harmonics, "amplitude_v", 1}};
    if (r.current) lists.push_back({CurrentMarker, &r.current->harmonics, "amplitude_a", 2});
    if (r.pole) lists.push_back({PoleMarker, &r.pole->harmonics, "amplitude_v", 2});
    if (r.lineToLine) lists.push_back({LineMarker, &r.lineToLine->harmonics, "amplitude_v", 2});
    // The indent of 2 has to agree with the layout AppendHarmonics writes by hand. dump throws if
    // a string in the document is not valid UTF-8.
    std::string document = SplicedDocument(j.dump(2), lists);
    // FamilyReportJsonItem drops the last byte of a report as its line end, so exactly one has to
    // stand here.
    document += '\n';
    return document;
}

}  // namespace tesmora
