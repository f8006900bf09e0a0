#include "gap_relaxation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tesmora {
namespace {

// The leg over unwrapped time in slots, from its gaps and their rails so far.
class RelaxedLeg {
public:
    RelaxedLeg(const std::vector<DeadGap>& gaps, const std::vector<GapRail>& rails, int slots)
        : gaps_(gaps), rails_(rails), slots_(slots), base_(gaps.front().from) {}
    // The gap that holds t (or the last one before it), t in [base, base + S).
    // The run moves forward and each caller (a delayed copy) looks near where
    // it looked last, its hint: there and the next gaps are tried before a search.
    std::size_t GapOf(double t, std::size_t& hint) const {
        auto holds = [&](std::size_t g) {
            return g < gaps_.size() && gaps_[g].from <= t && (g + 1 == gaps_.size() || t < gaps_[g + 1].from);
        };
        for (std::size_t g = hint; g < hint + 3; ++g) {
            if (holds(g)) return hint = g;
        }
        const auto after = std::upper_bound(gaps_.begin(), gaps_.end(), t,
                                            [](double x, const DeadGap& g) { return x < g.from; });
        return hint = static_cast<std::size_t>(after - gaps_.begin()) - 1;
    }
    double Wrap(double t) const {
        // Within a period of the base, fmod would give x or x - S exactly.
        const double x = t - base_;
        if (x >= 0 && x < slots_) return base_ + x;
        if (x >= slots_ && x < 2 * slots_) return base_ + (x - slots_);
        double u = std::fmod(x, slots_);
        if (u < 0) u += slots_;
        return base_ + u;
    }
    double Held(std::size_t g) const { return std::clamp(rails_[g].heldFrom, gaps_[g].from, gaps_[g].to); }
    bool HeldAt(double t, std::size_t& hint) const {
        const double u = Wrap(t);
        const std::size_t g = GapOf(u, hint);
        return u < gaps_[g].to && u >= Held(g);
    }
    double LevelAt(double t, std::size_t& hint) const {
        const double u = Wrap(t);
        const std::size_t g = GapOf(u, hint);
        if (u >= gaps_[g].to) return gaps_[g].endsOn ? 1 : 0;
        if (u < Held(g)) return rails_[g].high ? 1 : 0;
        const auto& steps = rails_[g].heldSteps;
        double level = rails_[g].heldLevel;
        for (std::size_t k = 0; k < steps.size() && steps[k].first <= u; ++k) level = steps[k].second;
        return std::clamp(level, 0.0, 1.0);
    }
    // Where a caller asked Breaks last, one place for each period it looked in.
    struct Hints {
        std::array<std::size_t, 3> at{};
    };
    // Every place in (a, b) where the level may change.
    void Breaks(double a, double b, std::vector<double>& out, Hints& hints) const {
        const double s = slots_;
        const double k0 = std::floor((a - base_) / s) - 1;
        for (double k = k0; base_ + k * s < b; ++k) {
            const double shift = k * s;
            // Gaps do not overlap, so their ends ascend too: the first gap
            // that ends after a (a slot early, against rounding) is where
            // breaks can start.
            std::size_t spare = 0;
            std::size_t& hint = k - k0 < 3 ? hints.at[static_cast<std::size_t>(k - k0)] : spare;
            const auto from = gaps_.begin() + static_cast<std::ptrdiff_t>(FirstEndingAfter(a - shift - 1, hint));
            for (auto g = from; g != gaps_.end() && g->from + shift < b; ++g) {
                const std::size_t i = static_cast<std::size_t>(g - gaps_.begin());
                for (double p : {g->from, Held(i), g->to}) {
                    if (p + shift > a && p + shift < b) out.push_back(p + shift);
                }
                for (const auto& step : rails_[i].heldSteps) {
                    if (step.first + shift > a && step.first + shift < b) out.push_back(step.first + shift);
                }
            }
        }
    }

private:
    // The first gap that ends after x: near the hint (where the caller
    // asked last, as the run moves forward) before a search.
    std::size_t FirstEndingAfter(double x, std::size_t& hint) const {
        const std::size_t n = gaps_.size();
        auto first = [&](std::size_t g) { return (g == 0 || gaps_[g - 1].to <= x) && (g == n || gaps_[g].to > x); };
        for (std::size_t g = hint; g < hint + 4 && g <= n; ++g) {
            if (first(g)) return hint = g;
        }
        const auto after =
            std::lower_bound(gaps_.begin(), gaps_.end(), x, [](const DeadGap& g, double y) { return g.to <= y; });
        return hint = static_cast<std::size_t>(after - gaps_.begin());
    }

    const std::vector<DeadGap>& gaps_;
    const std::vector<GapRail>& rails_;
    double slots_;
    double base_;
};

// The rails of two periods alike: the time in which they put the leg at
// another level is within `within` slots over the period. (A gap
// whose current is 0 at its start is held at once on either rail.)
bool SameRails(const std::vector<GapRail>& was, const std::vector<GapRail>& is, const std::vector<DeadGap>& gaps,
               double within = 1e-9) {
    double apart = 0;
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        const double a = std::min(was[g].heldFrom, gaps[g].to), b = std::min(is[g].heldFrom, gaps[g].to);
        apart += was[g].high == is[g].high ? std::fabs(a - b) : std::max(a, b) - gaps[g].from;
    }
    return apart <= within;
}

// A slow load loses a difference by only a share r a period: once the rails
// repeat, the last two steps of the currents give r, and the currents go
// straight to where the periods lead (Aitken's extrapolation). steps counts
// the periods with the same rails since the last jump; a jump that moved the
// rails went too far, and the next ones go half as far (trust).
struct Jumps {
    int steps = 0;
    bool jumped = false;
    double trust = 1;
    void Moved() {
        if (jumped) trust /= 2;
        steps = 0;
        jumped = false;
    }
};
template <std::size_t N>
void Extrapolate(std::array<double, N>& x, const std::array<double, N>& last, std::array<double, N>& step,
                 Jumps& jumps) {
    int& steps = jumps.steps;
    jumps.jumped = false;
    double now = 0, before = 0;
    for (std::size_t k = 0; k < N; ++k) {
        now += (x[k] - last[k]) * (x[k] - last[k]);
        before += step[k] * step[k];
    }
    const double r = before > 0 ? std::sqrt(now / before) : 0;
    for (std::size_t k = 0; k < N; ++k) step[k] = x[k] - last[k];
    if (++steps < 3 || !(r > 0.3 && r < 1 - 1e-9)) return;
    for (std::size_t k = 0; k < N; ++k) x[k] += jumps.trust * r / (1 - r) * step[k];
    steps = 0;
    jumps.jumped = true;
}

// Where the rails keep their sides, the holds' starts still settle a share
// r a period (each copy carries the holds into the others'): once two steps
// of them give r, they too go straight to where the periods lead. Only
// holds held in both periods move, and stay in their gaps.
struct HoldJumps {
    std::vector<double> step;
    int steps = 0;
};
void ExtrapolateHolds(std::vector<GapRail>& rails, const std::vector<GapRail>& last,
                      const std::vector<DeadGap>& gaps, HoldJumps& jumps) {
    jumps.step.resize(gaps.size(), 0.0);
    double now = 0, before = 0;
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        if (rails[g].high != last[g].high) {
            jumps.steps = 0;
            return;
        }
        const double d = std::min(rails[g].heldFrom, gaps[g].to) - std::min(last[g].heldFrom, gaps[g].to);
        now += d * d;
        before += jumps.step[g] * jumps.step[g];
        jumps.step[g] = d;
    }
    const double r = before > 0 ? std::sqrt(now / before) : 0;
    if (++jumps.steps < 2 || !(r > 0 && r < 0.5)) return;
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        if (rails[g].heldFrom < gaps[g].to && last[g].heldFrom < gaps[g].to) {
            rails[g].heldFrom = std::clamp(rails[g].heldFrom + r / (1 - r) * jumps.step[g], gaps[g].from, gaps[g].to);
        }
    }
    jumps.steps = 0;
}

// The periods a budget of gaps allows: at least four however many gaps a
// period has, fewer only where the budget itself is under four.
long PeriodsWithin(long budget, std::size_t gapsPerPeriod) {
    return std::max<long>(std::min<long>(4, budget), budget / static_cast<long>(gapsPerPeriod));
}

}  // namespace

GapRelaxation RelaxGaps(const LegCommand& command, const std::vector<DeadGap>& gaps, std::vector<GapRail> rails,
                        const LegVoltage& output, const Load& load, double slotSeconds, double legSign,
                        LoadState start, long budget) {
    GapRelaxation result;
    if (gaps.empty()) {
        result.rails = std::move(rails);
        result.settled = true;
        return result;
    }
    const RelaxedLeg leg(gaps, rails, command.slots);
    const double s = command.slots;
    std::vector<std::size_t> gapHints(output.terms.size(), 0);  // where each copy looked last
    auto level = [&](double t) {
        double v = output.offsetV;
        for (std::size_t k = 0; k < output.terms.size(); ++k) {
            v += output.terms[k].weightV * leg.LevelAt(t - output.terms[k].delaySlots, gapHints[k]);
        }
        return v;
    };
    // As the leg floats: the level at which the output is 0 (see LegsReport).
    auto heldLevel = [&](double at) {
        double others = output.offsetV, floating = 0;
        for (std::size_t k = 0; k < output.terms.size(); ++k) {
            const LegTerm& t = output.terms[k];
            if (t.delaySlots % command.slots == 0 || leg.HeldAt(at - t.delaySlots, gapHints[k])) {
                floating += t.weightV;
            } else {
                others += t.weightV * leg.LevelAt(at - t.delaySlots, gapHints[k]);
            }
        }
        return std::fabs(floating) > 1e-9 * std::fabs(others) + 1e-300 ? std::clamp(-others / floating, 0.0, 1.0)
                                                                          : 0.5;
    };
    std::vector<double> cuts, breaks;
    std::vector<RelaxedLeg::Hints> hints(output.terms.size());
    LoadState x = start;
    // Runs the load from a to b; with `watch`, stops where the leg's current
    // reaches 0 against the sign it had and returns that time.
    auto run = [&](double a, double b, bool held, double watch) {
        cuts.assign({a, b});
        for (std::size_t term = 0; term < output.terms.size(); ++term) {
            const double d = output.terms[term].delaySlots;
            breaks.clear();
            leg.Breaks(a - d, b - d, breaks, hints[term]);
            for (double p : breaks) cuts.push_back(p + d);
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const double from = cuts[c], to = cuts[c + 1];
            if (!(to > from)) continue;
            const double v = level((from + to) / 2);
            const LoadState next = Advance(load, x, v, (to - from) * slotSeconds, held);
            const double i = legSign * next.current;
            if (watch != 0 && (i == 0 || (i > 0) != (watch > 0))) {
                double lo = from, hi = to;
                for (int step = 0; step < 60 && hi - lo > 1e-15 * s; ++step) {
                    const double m = (lo + hi) / 2;
                    const double im = legSign * Advance(load, x, v, (m - from) * slotSeconds).current;
                    (im == 0 || (im > 0) != (watch > 0) ? hi : lo) = m;
                }
                x = Advance(load, x, v, (hi - from) * slotSeconds);
                x.current = 0;
                return hi;
            }
            x = next;
        }
        return b;
    };
    const std::size_t n = gaps.size();
    const long periods = PeriodsWithin(budget, n);
    std::vector<GapRail> last;
    double lastCurrent = start.current;
    std::array<double, 1> step{};
    Jumps jumps;
    HoldJumps holdJumps;
    double scale = 0;
    for (result.periods = 0; result.periods < periods; ++result.periods) {
        last = rails;
        double now = gaps.front().from;
        for (std::size_t g = 0; g < n; ++g) {
            const DeadGap& gap = gaps[g];
            run(now, gap.from, false, 0);
            const double i0 = legSign * x.current;
            rails[g].high = i0 < 0;
            rails[g].heldFrom = 1e300;
            const double held = i0 == 0 ? gap.from : run(gap.from, gap.to, false, i0);
            rails[g].heldSteps.clear();
            if (held < gap.to) {
                rails[g].heldFrom = held;
                rails[g].heldLevel = heldLevel((held + gap.to) / 2);
                // The other legs' edges in the hold: the level follows them.
                cuts.assign({held, gap.to});
                for (std::size_t term = 0; term < output.terms.size(); ++term) {
                    const LegTerm& t = output.terms[term];
                    if (t.delaySlots % command.slots == 0) continue;
                    breaks.clear();
                    leg.Breaks(held - t.delaySlots, gap.to - t.delaySlots, breaks, hints[term]);
                    for (double p : breaks) cuts.push_back(p + t.delaySlots);
                }
                if (cuts.size() > 2) {
                    std::sort(cuts.begin(), cuts.end());
                    // A step only where the level changes, the first where the
                    // hold starts: the copies' steps come back a period on, a
                    // rounding apart, and would pile up period by period.
                    auto& steps = rails[g].heldSteps;
                    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
                        if (!(cuts[c + 1] - cuts[c] > 1e-12 * s)) continue;
                        const double level = heldLevel((cuts[c] + cuts[c + 1]) / 2);
                        if (steps.empty()) {
                            steps.emplace_back(cuts.front(), level);
                        } else if (steps.back().second != level) {
                            steps.emplace_back(cuts[c], level);
                        }
                    }
                }
                x.current = 0;
                run(held, gap.to, true, 0);
            }
            now = gap.to;
        }
        run(now, gaps.front().from + s, false, 0);
        scale = std::max(scale, std::fabs(x.current));
        // A period that ends as the one before: the same rails, the current
        // within 1e-12 of its scale.
        const bool repeated = SameRails(last, rails, gaps);
        if (repeated && std::fabs(x.current - lastCurrent) <= 1e-12 * scale && result.periods > 0) {
            result.settled = true;
            ++result.periods;
            break;
        }
        // Rails that moved by a thousandth of a slot still lead the currents one way.
        if (load.farad <= 0 && SameRails(last, rails, gaps, 1e-3)) {
            std::array<double, 1> now{x.current};
            Extrapolate(now, {lastCurrent}, step, jumps);
            x.current = now[0];
            ExtrapolateHolds(rails, last, gaps, holdJumps);
        } else {
            jumps.Moved();
            holdJumps.steps = 0;
        }
        lastCurrent = x.current;
    }
    result.rails = std::move(rails);
    return result;
}

}  // namespace tesmora

namespace tesmora {
namespace {

// One piece of the star with every leg's level and hold fixed: the phase
// currents, each by the R-L equation of its own phase voltage.
void AdvanceStar(const Load& load, std::array<double, 3>& i, const std::array<double, 3>& s,
                 const std::array<bool, 3>& held, double seconds) {
    int open = 0;
    for (bool h : held) open += h ? 0 : 1;
    if (open < 2) {
        i = {0, 0, 0};
        return;
    }
    if (open == 3) {
        const double mean = (s[0] + s[1] + s[2]) / 3;
        for (std::size_t x = 0; x < 2; ++x) i[x] = Advance(load, {i[x], 0}, s[x] - mean, seconds).current;
        i[2] = -i[0] - i[1];
        return;
    }
    // One held: the other two carry one current through two phases.
    const std::size_t h = held[0] ? 0 : held[1] ? 1 : 2, y = (h + 1) % 3, z = (h + 2) % 3;
    i[h] = 0;
    i[y] = Advance(load, {i[y], 0}, (s[y] - s[z]) / 2, seconds).current;
    i[z] = -i[y];
}

}  // namespace

StarRelaxation RelaxStar(std::array<StarLeg, 3>& legs, const Load& load, double slotSeconds,
                         std::array<double, 2> start, long budget) {
    StarRelaxation result;
    const double s = legs[0].command.slots;
    std::vector<RelaxedLeg> views;
    std::array<RelaxedLeg::Hints, 3> hints;
    std::array<std::size_t, 3> gapHints{};
    struct Start {  // a gap's start in [0, S)
        double at;
        std::size_t leg, gap;
    };
    std::vector<Start> starts;
    for (std::size_t x = 0; x < 3; ++x) {
        if (legs[x].gaps.empty()) return result;
        views.emplace_back(legs[x].gaps, legs[x].rails, legs[x].command.slots);
        for (std::size_t g = 0; g < legs[x].gaps.size(); ++g) {
            starts.push_back({std::fmod(legs[x].gaps[g].from, s), x, g});
        }
    }
    std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.at < b.at; });
    std::array<double, 3> i{start[0], start[1], -start[0] - start[1]};
    // Per leg: the gap it is in (its time of start in the run's own count)
    // and the sign its current had there, 0 when not watched.
    std::array<std::size_t, 3> gapOf{};
    std::array<double, 3> openedAt{}, watch{}, watchEnd{};
    auto inLeg = [&](std::size_t x, double t) { return legs[x].gaps[gapOf[x]].from + (t - openedAt[x]); };
    std::vector<double> cuts;
    // Runs the star from a to b (the run's own count: period p from p S).
    auto run = [&](double a, double b) {
        while (a < b) {
            cuts.assign({a, b});
            for (std::size_t x = 0; x < 3; ++x) views[x].Breaks(a, b, cuts, hints[x]);
            std::sort(cuts.begin(), cuts.end());
            bool held = false;  // a current reached 0: the pieces change from there
            for (std::size_t c = 0; c + 1 < cuts.size() && !held; ++c) {
                const double from = cuts[c], to = cuts[c + 1];
                if (!(to > from)) continue;
                std::array<double, 3> level;
                std::array<bool, 3> isHeld;
                int open = 0;
                double sum = 0;
                for (std::size_t x = 0; x < 3; ++x) {
                    level[x] = views[x].LevelAt((from + to) / 2, gapHints[x]);
                    isHeld[x] = views[x].HeldAt((from + to) / 2, gapHints[x]);
                    if (!isHeld[x]) {
                        ++open;
                        sum += level[x];
                    }
                }
                for (std::size_t x = 0; x < 3; ++x) {
                    if (!isHeld[x]) continue;
                    // A held pole floats to the neutral of the legs that conduct.
                    level[x] = open > 0 ? sum / open : 0.5;
                    auto& r = legs[x].rails[gapOf[x]];
                    if (r.heldSteps.empty() || r.heldSteps.back().second != level[x]) {
                        r.heldSteps.emplace_back(inLeg(x, from), level[x]);
                    }
                }
                auto crossing = [&](const std::array<double, 3>& at) {
                    for (std::size_t x = 0; x < 3; ++x) {
                        if (watch[x] != 0 && from < watchEnd[x] && (at[x] == 0 || (at[x] > 0) != (watch[x] > 0))) {
                            return static_cast<int>(x);
                        }
                    }
                    return -1;
                };
                std::array<double, 3> next = i;
                AdvanceStar(load, next, level, isHeld, (to - from) * slotSeconds);
                if (crossing(next) < 0) {
                    i = next;
                    continue;
                }
                double lo = from, hi = to;
                for (int step = 0; step < 60 && hi - lo > 1e-15 * s; ++step) {
                    const double m = (lo + hi) / 2;
                    std::array<double, 3> at = i;
                    AdvanceStar(load, at, level, isHeld, (m - from) * slotSeconds);
                    (crossing(at) >= 0 ? hi : lo) = m;
                }
                AdvanceStar(load, i, level, isHeld, (hi - from) * slotSeconds);
                const std::size_t x = static_cast<std::size_t>(crossing(i));
                auto& r = legs[x].rails[gapOf[x]];
                r.heldFrom = inLeg(x, hi);
                watch[x] = 0;
                i[x] = 0;
                i[(x + 1) % 3] = -i[(x + 2) % 3];
                a = hi;
                held = true;
            }
            if (!held) a = b;
        }
    };
    // One period from origin; with `done`, each gap's rail as its last
    // run left it (its hold's levels up to its end, past the period's end
    // too), copied as the gap opens again.
    auto runPeriod = [&](double origin, std::array<std::vector<GapRail>, 3>* done) {
        double now = origin;
        for (const Start& st : starts) {
            run(now, origin + st.at);
            now = origin + st.at;
            const std::size_t x = st.leg;
            if (done) (*done)[x][st.gap] = legs[x].rails[st.gap];
            GapRail& r = legs[x].rails[st.gap];
            const DeadGap& gap = legs[x].gaps[st.gap];
            gapOf[x] = st.gap;
            openedAt[x] = now;
            r.high = i[x] < 0;
            r.heldSteps.clear();
            r.heldFrom = i[x] == 0 ? gap.from : 1e300;
            watch[x] = i[x];
            watchEnd[x] = now + (gap.to - gap.from);
        }
        run(now, origin + s);
    };
    const long periods = PeriodsWithin(budget, starts.size());
    std::array<std::vector<GapRail>, 3> last;
    std::array<double, 3> lastCurrent = i;
    std::array<double, 2> step{};
    Jumps jumps;
    double scale = 0;
    for (result.periods = 0; result.periods < periods; ++result.periods) {
        for (std::size_t x = 0; x < 3; ++x) last[x] = legs[x].rails;
        runPeriod(result.periods * s, nullptr);
        for (double c : i) scale = std::max(scale, std::fabs(c));
        bool repeated = true, same = true;
        for (std::size_t x = 0; x < 3; ++x) {
            same = same && std::fabs(i[x] - lastCurrent[x]) <= 1e-12 * scale;
            repeated = repeated && SameRails(last[x], legs[x].rails, legs[x].gaps);
        }
        if (repeated && same && result.periods > 0) {
            result.settled = true;
            ++result.periods;
            break;
        }
        bool near = true;
        for (std::size_t x = 0; x < 3; ++x) near = near && SameRails(last[x], legs[x].rails, legs[x].gaps, 1e-3);
        if (near) {
            std::array<double, 2> now{i[0], i[1]};
            Extrapolate(now, {lastCurrent[0], lastCurrent[1]}, step, jumps);
            i = {now[0], now[1], -now[0] - now[1]};
        } else {
            jumps.Moved();
        }
        lastCurrent = i;
    }
    // The holds that run past the period's end take their levels from the
    // next period's start: one period more, each gap's rail kept whole.
    std::array<std::vector<GapRail>, 3> done = last;
    runPeriod(static_cast<double>(result.periods) * s, &done);
    for (std::size_t x = 0; x < 3; ++x) {
        legs[x].rails = std::move(done[x]);
        for (GapRail& r : legs[x].rails) {
            if (!r.heldSteps.empty()) r.heldLevel = r.heldSteps.front().second;
        }
    }
    return result;
}

}  // namespace tesmora
