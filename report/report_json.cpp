#include "report_json.h"

#include <nlohmann/json.hpp>

namespace tesmora {
namespace {

using nlohmann::ordered_json;

template <typename T>
ordered_json OrNull(const std::optional<T>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json Harmonics(const std::vector<HarmonicFigure>& list) {
    ordered_json harmonics = ordered_json::array();
    for (const HarmonicFigure& h : list) {
        harmonics.push_back({{"order", h.order},
                             {"amplitude_v", h.amplitudeV},
                             {"percent_of_fundamental", OrNull(h.percentOfFundamental)}});
    }
    return harmonics;
}

}  // namespace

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
                 {"unrounded_us", r.area.unroundedUs},
                 {"exact_us", OrNull(r.area.exactUs)},
                 {"error_percent", OrNull(r.area.errorPercent)}};
    j["fundamental"] = {{"amplitude_v", r.fundamental.amplitudeV},
                        {"ratio_to_usin", OrNull(r.fundamental.ratioToUsin)},
                        {"phase_deg", OrNull(r.fundamental.phaseDeg)}};
    ordered_json harmonics = ordered_json::array();
    for (const HarmonicFigure& h : r.harmonics) {
        harmonics.push_back({{"order", h.order},
                             {"amplitude_v", h.amplitudeV},
                             {"percent_of_fundamental", OrNull(h.percentOfFundamental)}});
    }
    j["harmonics"] = std::move(harmonics);
    j["thd_percent"] = OrNull(r.thdPercent);
    j["thd_bandwidth_percent"] = OrNull(r.thdBandwidthPercent);
    j["thd_bandwidth_order"] = r.highestOrder;
    j["wthd_percent"] = OrNull(r.wthdPercent);
    j["dead_time"] = {{"us", r.deadTimeUs}, {"shorter_pulses", r.shorterPulses}};
    ordered_json warnings = ordered_json::array();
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
                     {"harmonics", Harmonics(r.pole->harmonics)}};
    }
    if (r.lineToLine) {
        j["line_to_line"] = {{"fundamental_v", r.lineToLine->amplitudeV},
                             {"phase_deg", OrNull(r.lineToLine->phaseDeg)},
                             {"harmonics", Harmonics(r.lineToLine->harmonics)},
                             {"thd_percent", OrNull(r.lineToLine->thdPercent)},
                             {"thd_bandwidth_percent", OrNull(r.lineToLine->thdBandwidthPercent)},
                             {"wthd_percent", OrNull(r.lineToLine->wthdPercent)}};
    }
    return j.dump(2) + "\n";
}

}  // namespace tesmora
