#include "modulation_settings.h"

#include <array>
#include <utility>

namespace tesmora {
namespace {

template <typename Enum, std::size_t Count>
using Names = std::array<std::pair<Enum, std::string_view>, Count>;

constexpr Names<ModulationKind, 4> KindNames{{{ModulationKind::UnipolarHalf, "unipolar-half"},
                                              {ModulationKind::Bipolar, "bipolar"},
                                              {ModulationKind::Unipolar, "unipolar"},
                                              {ModulationKind::ThreePhase, "three-phase"}}};
constexpr Names<ReferenceKind, 10> ReferenceNames{{{ReferenceKind::Sine, "sine"},
                                                   {ReferenceKind::ThirdHarmonic, "third-harmonic"},
                                                   {ReferenceKind::MinMax, "min-max"},
                                                   {ReferenceKind::DpwmMin, "dpwm-min"},
                                                   {ReferenceKind::DpwmMax, "dpwm-max"},
                                                   {ReferenceKind::Dpwm0, "dpwm0"},
                                                   {ReferenceKind::Dpwm1, "dpwm1"},
                                                   {ReferenceKind::Dpwm2, "dpwm2"},
                                                   {ReferenceKind::Dpwm3, "dpwm3"},
                                                   {ReferenceKind::Gdpwm, "gdpwm"}}};
constexpr Names<SamplingRule, 4> SamplingNames{{{SamplingRule::EqualArea, "equal-area"},
                                                {SamplingRule::Regular, "regular"},
                                                {SamplingRule::RegularAsymmetric, "regular-asymmetric"},
                                                {SamplingRule::Natural, "natural"}}};
constexpr Names<PulseAlignment, 2> AlignmentNames{{{PulseAlignment::Center, "center"},
                                                   {PulseAlignment::Edge, "edge"}}};

template <typename Enum, std::size_t Count>
std::string_view NameIn(const Names<Enum, Count>& names, Enum value) {
    for (const auto& [e, name] : names) {
        if (e == value) return name;
    }
    return {};
}

template <typename Enum, std::size_t Count>
std::optional<Enum> ParseIn(const Names<Enum, Count>& names, std::string_view text) {
    for (const auto& [e, name] : names) {
        if (name == text) return e;
    }
    return std::nullopt;
}

}  // namespace

std::string_view Name(ModulationKind kind) { return NameIn(KindNames, kind); }
std::string_view Name(ReferenceKind reference) { return NameIn(ReferenceNames, reference); }
std::string_view Name(SamplingRule sampling) { return NameIn(SamplingNames, sampling); }
std::string_view Name(PulseAlignment alignment) { return NameIn(AlignmentNames, alignment); }

std::optional<ModulationKind> ParseModulationKind(std::string_view text) {
    return ParseIn(KindNames, text);
}
std::optional<ReferenceKind> ParseReferenceKind(std::string_view text) {
    return ParseIn(ReferenceNames, text);
}
std::optional<SamplingRule> ParseSamplingRule(std::string_view text) {
    return ParseIn(SamplingNames, text);
}
std::optional<PulseAlignment> ParsePulseAlignment(std::string_view text) {
    return ParseIn(AlignmentNames, text);
}

std::string_view SettingsProblem(const ModulationSettings& s) {
    if (s.reference != ReferenceKind::Sine && s.kind != ModulationKind::ThreePhase) {
        return "a zero-sequence --reference needs --modulation three-phase; a single-phase "
               "bridge takes --reference sine";
    }
    if (s.Classic() && s.sampling != SamplingRule::EqualArea) {
        return "--modulation unipolar-half is the classic equal-area table; other sampling "
               "rules need --modulation bipolar, unipolar or three-phase";
    }
    if (s.sampling == SamplingRule::RegularAsymmetric && s.alignment == PulseAlignment::Edge) {
        return "--sampling regular-asymmetric samples both halves of a centred pulse: use "
               "--alignment center, or --sampling regular with --alignment edge";
    }
    return {};
}

}  // namespace tesmora
