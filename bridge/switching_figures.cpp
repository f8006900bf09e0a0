#include "switching_figures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "switching_loss.h"

namespace tesmora {
namespace {

// The settings that make the pattern of a reference at the table's sampling.
ModulationSettings WithReference(const ModulationSettings& m, ReferenceKind reference) {
    ModulationSettings other = m;
    other.reference = reference;
    if (reference != ReferenceKind::Gdpwm) other.clampAngleDeg = 0;
    return other;
}

bool SameSettings(const ModulationSettings& a, const ModulationSettings& b) {
    return a.kind == b.kind && a.reference == b.reference && a.sampling == b.sampling &&
           a.alignment == b.alignment && a.clampAngleDeg == b.clampAngleDeg;
}

// The references compared: for three phases each (gdpwm only at the angle
// asked; at 0 it is dpwm1), else the sine alone.
std::vector<ReferenceKind> ComparedReferences(const ModulationSettings& m) {
    if (m.kind != ModulationKind::ThreePhase) return {ReferenceKind::Sine};
    std::vector<ReferenceKind> compared;
    for (ReferenceKind reference : ThreePhaseReferences) {
        if (reference != ReferenceKind::Gdpwm || m.reference == ReferenceKind::Gdpwm) compared.push_back(reference);
    }
    return compared;
}

}  // namespace

ReportFigures::Switching SwitchingFigures(const ModulatedLeg& leg, const LegsModel& model, const LegSource& reported,
                                          const Load* load, bool exactTable, const ParallelRunner* runner) {
    const ModulationSettings& m = leg.Settings();
    const std::vector<ReferenceKind> compared =
        SwitchingIndexed(load) ? ComparedReferences(m) : std::vector<ReferenceKind>{};
    // The table's own is reused where it is that reference's exact pattern;
    // a bridge's sine is its own table's, as played.
    auto own = [&](ReferenceKind reference) {
        if (m.kind != ModulationKind::ThreePhase) return m.reference == reference;
        return exactTable && SameSettings(WithReference(m, reference), m);
    };
    // Task 0 is the table; task 1 + r the reference compared[r].
    std::vector<ReportFigures::Switching> found(compared.size() + 1);
    auto task = [&](std::size_t k) {
        if (k == 0) {
            found[0] = SwitchingOf(model, reported, load);
        } else if (!own(compared[k - 1])) {
            const ModulatedLeg pattern(WithReference(m, compared[k - 1]), leg.Inputs());
            found[k] = SwitchingOf(VoltagesOfLeg(pattern), ReportedLeg(pattern), load);
        }
    };
    if (runner && found.size() > 1) {
        (*runner)(found.size(), task);
    } else {
        for (std::size_t k = 0; k < found.size(); ++k) task(k);
    }
    ReportFigures::Switching s = found[0];
    if (!s.lossIndexA) return s;
    auto of = [&](std::size_t r) -> const ReportFigures::Switching& { return found[own(compared[r]) ? 0 : r + 1]; };
    const auto sine = std::find(compared.begin(), compared.end(), ReferenceKind::Sine);
    const ReportFigures::Switching& sineFigures = of(static_cast<std::size_t>(sine - compared.begin()));
    // Over the legs together: legs B and C of their own switch other currents than A.
    const std::optional<double> sineAll = sineFigures.lossIndexAllLegsA;
    auto relative = [&](const std::optional<double>& index) -> std::optional<double> {
        if (!index || !sineAll || !(*sineAll > 0)) return std::nullopt;
        return *index / *sineAll;
    };
    s.relativeToSine = relative(s.lossIndexAllLegsA);
    if (m.kind != ModulationKind::ThreePhase) return s;
    for (std::size_t r = 0; r < compared.size(); ++r) {
        const ReportFigures::Switching& one = of(r);
        s.references.push_back({std::string(Name(compared[r])), one.edgesPerLeg, one.lossIndexA,
                                relative(one.lossIndexAllLegsA), one.edgesAllLegs, one.lossIndexAllLegsA});
    }
    const auto least = std::min_element(s.references.begin(), s.references.end(), [](const auto& a, const auto& b) {
        return a.lossIndexAllLegsA.value_or(INFINITY) < b.lossIndexAllLegsA.value_or(INFINITY);
    });
    if (least != s.references.end()) s.least = least->name;
    return s;
}

}  // namespace tesmora
