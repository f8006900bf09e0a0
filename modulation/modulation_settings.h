#pragma once

#include <optional>
#include <string_view>

namespace tesmora {

// Which bridge a table drives.
enum class ModulationKind {
    UnipolarHalf,  // the classic table: pulse widths of one half period
    Bipolar,       // H-bridge, leg B the complement of leg A: V_AB = +-Udc
    Unipolar,      // H-bridge, leg B driven by -r: V_AB in {-Udc, 0, +Udc}
    ThreePhase,    // three legs 120 degrees apart, plus a zero-sequence signal
};

// The reference of leg A, r(angle), and for three phases the zero-sequence
// signal added to all three (see reference_signal.h).
enum class ReferenceKind { Sine, ThirdHarmonic, MinMax, DpwmMin, DpwmMax, Dpwm1, Dpwm0, Dpwm2, Dpwm3, Gdpwm };

// How a slot's duty follows the reference.
enum class SamplingRule {
    EqualArea,          // the reference's mean over the slot
    Regular,            // one sample at the slot's start
    RegularAsymmetric,  // samples at the start and the middle, one per half
    Natural,            // the crossings with the carrier itself
};

// Where the pulse sits in its slot: centred (a triangular carrier, an up-down
// counting timer) or at the slot's start (a sawtooth, an up-counting timer).
enum class PulseAlignment { Center, Edge };

struct ModulationSettings {
    ModulationKind kind = ModulationKind::UnipolarHalf;
    ReferenceKind reference = ReferenceKind::Sine;
    SamplingRule sampling = SamplingRule::EqualArea;
    PulseAlignment alignment = PulseAlignment::Center;
    // gdpwm: where each phase's 60 degree clamp is centred, in degrees after
    // its peak (-30 ... 30).
    double clampAngleDeg = 0;

    bool Classic() const { return kind == ModulationKind::UnipolarHalf; }
};

// The names used on the command line and in the report.
std::string_view Name(ModulationKind kind);
std::string_view Name(ReferenceKind reference);
std::string_view Name(SamplingRule sampling);
std::string_view Name(PulseAlignment alignment);
std::optional<ModulationKind> ParseModulationKind(std::string_view text);
std::optional<ReferenceKind> ParseReferenceKind(std::string_view text);
std::optional<SamplingRule> ParseSamplingRule(std::string_view text);
std::optional<PulseAlignment> ParsePulseAlignment(std::string_view text);

// What is wrong with these settings together, empty when nothing is: one
// line that says why and what would work.
std::string_view SettingsProblem(const ModulationSettings& settings);

// The references a three-phase bridge can take, in the order of --help.
inline constexpr ReferenceKind ThreePhaseReferences[] = {
    ReferenceKind::Sine,  ReferenceKind::ThirdHarmonic, ReferenceKind::MinMax, ReferenceKind::DpwmMin,
    ReferenceKind::DpwmMax, ReferenceKind::Dpwm0, ReferenceKind::Dpwm1, ReferenceKind::Dpwm2,
    ReferenceKind::Dpwm3, ReferenceKind::Gdpwm};

}  // namespace tesmora
