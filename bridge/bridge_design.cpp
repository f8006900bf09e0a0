#include "bridge_design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "generate_tables.h"
#include "legs_model.h"
#include "modulation_csv.h"
#include "plot_svg.h"
#include "slot_family_header.h"
#include "switched_leg.h"
#include "switching_figures.h"
#include "tabulated_leg.h"
#include "run_error.h"

namespace tesmora {
namespace {

// What the inputs must give for a pattern; empty when they do.
std::string InputsProblem(const ModulationSettings& settings, const TableInputs& in) {
    const std::string kind = "--modulation " + std::string(Name(settings.kind));
    if (in.pulses < 1) {
        return kind + " needs at least one pulse, and the divisions value gives " +
               std::to_string(in.pulses);
    }
    return {};
}

// The arguments that made this pattern, for the header's command.
std::vector<std::string> PatternArguments(const ModulationSettings& m, const HeaderOptions& header) {
    std::vector<std::string> a{"--modulation", std::string(Name(m.kind))};
    if (m.reference != ReferenceKind::Sine) a.insert(a.end(), {"--reference", std::string(Name(m.reference))});
    if (m.sampling != SamplingRule::EqualArea) a.insert(a.end(), {"--sampling", std::string(Name(m.sampling))});
    // Only where the timer does not decide it already.
    if (header.timerClockHz == 0 && m.alignment != PulseAlignment::Center) {
        a.insert(a.end(), {"--alignment", std::string(Name(m.alignment))});
    }
    return a;
}

// family: the index differs from row to row, so it is said how, not what.
std::vector<std::string> PatternDescription(const ModulatedLeg& leg, const std::string& name, bool family) {
    const ModulationSettings& m = leg.Settings();
    char index[64];
    std::snprintf(index, sizeof index, "%.6g", leg.Index());
    std::vector<std::string> d;
    const char* formula = m.kind == ModulationKind::ThreePhase ? "2 Usin / Udc" : "Usin / Udc";
    d.push_back("Pattern:  " + std::string(Name(m.kind)) + ", reference " + std::string(Name(m.reference)) +
                ", sampling " + std::string(Name(m.sampling)) + ", alignment " +
                std::string(Name(m.alignment)) + ", m = " +
                (family ? std::string(formula) + " of the row" : std::string(index) + " (" + formula + ")"));
    // With a table for each leg, its row first: NAME[leg][k].
    const bool rows = leg.Sources() > 1;
    const std::string cell = rows ? name + "[leg][" : name + "[";
    d.push_back("Slots:    " + name + "_SLOTS = 2N slots a period, " + name + "_VALUES_PER_SLOT values each: " +
                (rows ? "a leg's" : "leg A's") + " upper switch");
    if (leg.ValuesPerSlot() == 2) {
        d.push_back("          on-time in slot k is " + cell + "2k] in its first half (counting");
        d.push_back("          down from the carrier's peak) plus " + cell + "2k + 1] in its second");
    } else {
        d.push_back(std::string("          on-time in slot k is ") + cell + "k], " +
                    (m.alignment == PulseAlignment::Center ? "centred in the slot"
                                                           : "from the slot's start"));
    }
    switch (m.kind) {
    case ModulationKind::Bipolar:
        d.push_back("Legs:     leg B is the complement of leg A (on while A is off)");
        break;
    case ModulationKind::Unipolar:
        d.push_back("Legs:     leg B in slot k = leg A in slot (k + " + name + "_SLOTS - " + name +
                    "_LEG_B_OFFSET) % " + name + "_SLOTS");
        break;
    case ModulationKind::ThreePhase:
        if (leg.Sources() == 3) {
            d.push_back("Legs:     " + name + "_SLOTS is no multiple of 3, so the legs are no whole number");
            d.push_back("          of slots apart: " + name + "[0] is leg A, " + name + "[1] leg B (r 120 deg");
            d.push_back("          later), " + name + "[2] leg C (240 deg later), each a table of its own");
            break;
        }
        d.push_back("Legs:     leg B in slot k = leg A in slot (k + " + name + "_SLOTS - " + name +
                    "_PHASE_OFFSET) % " + name + "_SLOTS,");
        d.push_back("          leg C the same with 2 * " + name + "_PHASE_OFFSET");
        break;
    case ModulationKind::UnipolarHalf: break;
    }
    return d;
}

// The report of what the header's values play back (see FlashedLeg): the
// slots the timer really has, with the figures of what the rounding and
// the limits changed against the exact pattern.
// exact: the values before the timer rounds them (a compensated table's own).
ReportFigures FlashedReport(const BridgeRequest& request, const ModulatedLeg& leg, const SlotTableHeader& table,
                            const FlashedLeg& flashed, LegsSketch* sketch, const Load* load,
                            const LegSource& exact, bool compensated) {
    const HeaderOptions& o = request.header;
    const int highest = BandFor(request.harmonics, leg.Inputs().pulses, request.limits);
    const LegsModel exactModel = compensated ? CompensatedModel(leg) : ModelOfLeg(leg);
    LegsModel model = exactModel;
    model.periodSeconds = model.slots * flashed.SlotSeconds();
    model.legMirrored = false;  // rounded values need not mirror exactly
    const ParallelRunner* runner = request.runner;
    // The STM32's dead-time generator makes its code's dead time, not the asked one.
    const auto& target = table.Target();
    const double deadTimeUs =
        target && target->DeadTimeSeconds() > 0 ? target->DeadTimeSeconds() * 1e6 : request.deadTimeUs;
    ReportFigures r = LegsReport(model, flashed, highest, deadTimeUs, sketch, load, request.deadTimeModel, runner);
    // The period, the slot and 2Nf stay the asked ones, as for the classic
    // table; what the timer achieves is under timer.
    r.periodUs = leg.PeriodSeconds() * 1e6;
    r.slotUs = leg.SlotSeconds() * 1e6;
    r.switchingHz = leg.Slots() / leg.PeriodSeconds();
    const FlashedLeg rounded(table, leg, o, true);
    const DeadTimeModel e = DeadTimeModel::Exact;  // no dead time here: either
    const double roundedV1 = LegsReport(model, rounded, highest, 0, nullptr, nullptr, e, runner).fundamental.amplitudeV;
    const double exactV1 =
        LegsReport(exactModel, exact, highest, 0, nullptr, nullptr, e, runner).fundamental.amplitudeV;
    const double limitedV1 = LegsReport(model, flashed, highest, 0, nullptr, nullptr, e, runner).fundamental.amplitudeV;
    ReportFigures::Timer t;
    if (table.TimerCounts()) {
        t.tickNs = o.prescaler / o.timerClockHz * 1e9;
        t.top = table.Top();
        t.achievedSwitchingHz = 1 / flashed.SlotSeconds();
        t.achievedOutputHz = 1 / model.periodSeconds;
        t.centreAligned = o.centerAligned;
        if (o.prescalerAuto) t.autoPrescaler = o.prescaler;
    }
    if (const auto& target = table.Target()) {
        // The figures above are already the timer's own: an STM32 plays its
        // compare values as the counts they are, and an AVR's or RP2040's
        // table values are judged as they play back.
        t.target = std::string(Name(target->Target()));
        for (const TargetRegister& reg : target->Registers()) t.registers.emplace_back(reg.name, reg.value);
        t.playbackChangeV = 0.0;
        t.deadTimeClippedSlots = table.DeadTimeClipped();
    }
    double largest = 0;
    for (int k = 0; k < leg.Slots() * leg.Sources(); ++k) {
        for (int v = 0; v < leg.ValuesPerSlot(); ++v) {
            const double exact = table.Seconds(k, v);
            largest = std::max(largest, std::fabs(table.Unlimited(k, v) * flashed.ValueSeconds() - exact));
        }
    }
    t.largestWidthErrorNs = largest * 1e9;
    t.quantizationChangeV = roundedV1 - exactV1 + 0.0;
    t.minPulseChanged = table.Zeroed();
    t.maxDutyChanged = table.Capped();
    t.limitsChangeV = limitedV1 - roundedV1 + 0.0;
    r.timer = t;
    return r;
}

// The report and the switching figures need nothing of each other: on the
// cores they are made side by side. A failure of either is raised here,
// after both have ended, whatever the runner does with one. Only the
// report prints the switching: a plot alone goes without it.
void SideBySide(const ParallelRunner* runner, const std::function<void()>& report,
                const std::function<void()>& switching, bool printed) {
    if (!printed) {
        report();
        return;
    }
    const std::function<void()>* both[] = {&report, &switching};
    std::exception_ptr failed[2];
    auto task = [&](std::size_t k) {
        try {
            (*both[k])();
        } catch (const std::bad_alloc&) {
            throw;  // the runner may try it again with fewer workers
        } catch (...) {
            failed[k] = std::current_exception();
        }
    };
    if (runner) {
        (*runner)(2, task);
    } else {
        task(0);
        task(1);
    }
    for (const std::exception_ptr& e : failed) {
        if (e) std::rethrow_exception(e);
    }
}

}  // namespace

BridgeDesign::BridgeDesign(const BridgeRequest& request) : request_(request) {
    const auto& v = request.texts;
    inputs_ = ConvertInputs(v[0], v[1], v[2], v[3]);
    if (const std::string problem = InputsProblem(request.modulation, inputs_); !problem.empty()) {
        throw BridgeProblem(problem);
    }
    // As for the classic table: no slot without a frequency, no duty without Udc.
    if (inputs_.frequency == 0 || inputs_.udc == 0) throw RunError::ArithmeticFault();
    leg_.emplace(request.modulation, inputs_);
    const ModulatedLeg& leg = *leg_;
    const bool timerTable = request.header.Wanted() || (request.csv && request.header.TimerCounts());
    if (request.compensateDeadTime && request.deadTimeUs > 0 && request.load) {
        const double us = CompensatedDeadTimeUs(request.header, timerTable, inputs_, leg.ValuesPerSlot(),
                                                request.deadTimeUs);
        try {
            compensated_ = CompensateTable(leg, us, *request.load, request.runner);
        } catch (const DeadTimeProblem& error) {
            throw BridgeProblem("--compensate-dead-time: " + std::string(error.what()));
        }
    }
    const std::vector<LegSlot>* compensatedSlots = compensated_ ? &compensated_->table.slots : nullptr;
    // Whatever has timer counts (the header, the CSV) takes them from one plan.
    if (timerTable) {
        SlotTableLayout layout;
        layout.options = request.header;
        layout.texts = request.texts;
        layout.inputs = inputs_;
        layout.slots = leg.Slots();
        layout.valuesPerSlot = leg.ValuesPerSlot();
        layout.slotSeconds = leg.SlotSeconds();
        layout.arguments = PatternArguments(request.modulation, request.header);
        layout.description = PatternDescription(leg, request.header.name, false);
        if (compensated_) {
            const auto more =
                CompensationArguments(compensated_->load, request.deadTimeUs, !request.header.Registers());
            layout.arguments.insert(layout.arguments.end(), more.begin(), more.end());
            const auto comment = CompensationComment(*compensated_);
            layout.description.insert(layout.description.end(), comment.begin(), comment.end());
        }
        if (request.modulation.kind == ModulationKind::Unipolar) {
            layout.defines.emplace_back("LEG_B_OFFSET", inputs_.pulses);
        } else if (request.modulation.kind == ModulationKind::ThreePhase && leg.Sources() == 1) {
            layout.defines.emplace_back("PHASE_OFFSET", leg.Slots() / 3);
        }
        layout.legs = leg.Sources();
        const double slotSeconds = leg.SlotSeconds();
        const int slots = leg.Slots();
        // The values of a slot are asked one after the other: each slot is solved once.
        auto last = std::make_shared<std::pair<int, LegSlot>>(-1, LegSlot{});
        layout.seconds = [&leg, slotSeconds, slots, last, compensatedSlots](int k, int value) {
            if (last->first != k) {
                *last = {k, compensatedSlots ? (*compensatedSlots)[static_cast<std::size_t>(k)]
                                             : leg.Slot(k % slots, k / slots)};
            }
            return last->second.values[value] * slotSeconds;
        };
        table_.emplace(std::move(layout));
    }
    if (request.report || request.plot) {
        const Load* load = request.load ? &*request.load : nullptr;
        LegsSketch* drawn = request.plot ? &sketch_ : nullptr;
        const HeaderOptions& o = request.header;
        std::optional<FlashedLeg> flashed;
        if (table_ && (o.TimerCounts() || o.minPulseUs > 0 || o.maxDuty > 0)) flashed.emplace(*table_, leg, o);
        const ReportedLeg reported(leg);
        std::optional<SlotsLeg> moved;
        if (compensatedSlots) moved.emplace(*compensatedSlots, leg.Slots());
        const LegSource& exact = moved ? static_cast<const LegSource&>(*moved) : reported;
        try {
            const ParallelRunner* runner = request.runner;
            std::optional<ReportFigures::Switching> switching;
            if (flashed && flashed->SlotSeconds() > 0) {
                LegsModel played = VoltagesOfLeg(leg);
                played.periodSeconds = played.slots * flashed->SlotSeconds();
                SideBySide(
                    runner,
                    [&] {
                        figures_ = FlashedReport(request, leg, *table_, *flashed, drawn, load, exact,
                                                 moved.has_value());
                    },
                    [&] { switching = SwitchingFigures(leg, played, *flashed, load, false, runner); },
                    request.report);
            } else {
                const LegsModel model = compensated_ ? CompensatedModel(leg) : ModelOfLeg(leg);
                const int highest = BandFor(request.harmonics, leg.Inputs().pulses, request.limits);
                // Each slot read once for all that reads them.
                const TabulatedLeg table(exact, leg.Slots(), leg.Sources(), runner);
                SideBySide(
                    runner,
                    [&] {
                        figures_ = LegsReport(model, table, highest, request.deadTimeUs, drawn, load,
                                              request.deadTimeModel, runner);
                    },
                    // A compensated table is not its reference's exact pattern.
                    [&] { switching = SwitchingFigures(leg, model, table, load, !moved.has_value(), runner); },
                    request.report);
            }
            figures_->switching = std::move(switching);
            if (compensated_) figures_->compensation = compensated_->figures;
            if (request.limits && figures_->current) {
                figures_->limits = JudgeLimits(*request.limits, figures_->current->harmonics, figures_->highestOrder);
            }
        } catch (const DeadTimeProblem& error) {
            char us[32];
            std::snprintf(us, sizeof us, "%g", request.deadTimeUs);
            throw BridgeProblem(std::string("--dead-time ") + us + ": " + error.what());
        }
    }
}

std::vector<std::string> BridgeDesign::HeaderWarnings() const {
    return request_.header.Wanted() && table_ ? table_->Warnings() : std::vector<std::string>();
}

std::vector<std::string> BridgeDesign::CompensationWarnings() const {
    return compensated_ ? tesmora::CompensationWarnings(*compensated_) : std::vector<std::string>();
}

std::string BridgeDesign::HeaderText(const std::string& fileName) const {
    return table_->Text(fileName);
}

void BridgeFamilyHeader::Add(const BridgeDesign& design) {
    if (description_.empty()) {
        description_ = PatternDescription(*design.leg_, design.request_.header.name, true);
        if (design.compensated_) {
            const auto comment = FamilyCompensationComment(*design.compensated_);
            description_.insert(description_.end(), comment.begin(), comment.end());
        }
    }
    family_.Add(*design.table_);
}

std::string BridgeFamilyHeader::Head(const std::vector<std::string>& familyArguments,
                                     const std::string& fileName) const {
    return family_.Head(familyArguments, description_, fileName);
}

std::string BridgeFamilyHeader::Row(const BridgeDesign& design, std::size_t k) const {
    return family_.Row(*design.table_, k);
}

std::string BridgeFamilyHeader::Tail(const std::string& fileName) const { return family_.Tail(fileName); }

std::string BridgeFamilyHeaderText(const std::vector<const BridgeDesign*>& designs,
                                   const std::vector<std::string>& familyArguments, const std::string& fileName) {
    BridgeFamilyHeader family;
    for (const BridgeDesign* d : designs) family.Add(*d);
    std::string text = family.Head(familyArguments, fileName);
    for (std::size_t k = 0; k < designs.size(); ++k) text += family.Row(*designs[k], k);
    return text + family.Tail(fileName);
}

std::string BridgeDesign::Csv() const {
    return ModulationCsv(*leg_, table_ && table_->TimerCounts() ? &*table_ : nullptr,
                         compensated_ ? &compensated_->table.slots : nullptr);
}

std::string BridgeDesign::PlotSvg() const { return PlotLegsSvg(*figures_, sketch_, request_.language); }

}  // namespace tesmora
