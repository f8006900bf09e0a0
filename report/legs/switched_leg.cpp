#include "switched_leg.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace tesmora {

LegCommand CommandOf(const LegSource& leg, int slots) {
    LegCommand c;
    c.slots = slots;
    if (slots < 1) return c;
    auto endsOn = [](const LegInterval& s) { return s.off > s.on && s.off >= 1; };
    bool on = endsOn(leg.Slot(slots - 1));  // the level the period starts from
    bool firstSet = false;
    auto edge = [&](double at, bool rising) {
        if (!firstSet) {
            c.firstRising = rising;
            firstSet = true;
        }
        c.edges.push_back(at);
        on = rising;
    };
    for (int k = 0; k < slots; ++k) {
        const LegInterval s = leg.Slot(k);
        if (!(s.off > s.on)) {
            if (on) edge(k, false);
            continue;
        }
        if (s.on > 0) {
            if (on) edge(k, false);
            edge(k + s.on, true);
        } else if (!on) {
            edge(k, true);
        }
        if (s.off < 1) edge(k + s.off, false);
    }
    if (c.edges.empty()) c.constantOn = on;
    return c;
}

std::vector<DeadGap> GapsOf(const LegCommand& command, double deadSlots) {
    std::vector<DeadGap> gaps;
    const std::size_t m = command.edges.size();
    if (m == 0) return gaps;
    const double s = command.slots;
    auto at = [&](std::size_t i) {  // edge i of the walk, unwrapped
        return command.edges[i % m] + static_cast<double>(i / m) * s;
    };
    // An edge that the gap before it does not reach opens the walk.
    std::size_t start = m;
    for (std::size_t j = 0; j < m; ++j) {
        const double before = j == 0 ? command.edges[m - 1] - s : command.edges[j - 1];
        if (command.edges[j] - before >= deadSlots) {
            start = j;
            break;
        }
    }
    if (start == m) {
        throw DeadTimeCoversPeriod("the dead time is not shorter than every on- and off-time of the legs: "
                                   "no switch would ever turn on");
    }
    const auto rising = [&](std::size_t i) { return ((i % m) % 2 == 0) == command.firstRising; };
    std::size_t i = start;
    while (i < start + m) {
        DeadGap g;
        g.from = at(i);
        g.to = g.from + deadSlots;
        std::size_t last = i;
        while (last + 1 < start + m && at(last + 1) < g.to) {
            ++last;
            ++g.edges;
            g.to = at(last) + deadSlots;
        }
        g.endsOn = rising(last);
        gaps.push_back(g);
        i = last + 1;
    }
    return gaps;
}

SwitchedLeg::SwitchedLeg(const LegCommand& command, const std::vector<DeadGap>& gaps,
                         const std::vector<GapRail>& rails)
    : slots_(command.slots) {
    const int slots = command.slots;
    const double s = slots;
    auto add = [&](double from, double to, double level) {
        if (!(to > from) || level <= 0) return;
        if (!stretches_.empty() && stretches_.back().to >= from && stretches_.back().level == level) {
            stretches_.back().to = std::max(stretches_.back().to, to);
        } else {
            stretches_.push_back({from, to, level});
        }
    };
    if (gaps.empty()) {
        if (command.constantOn) add(0, s, 1);
    } else {
        base_ = gaps.front().from;
        for (std::size_t g = 0; g < gaps.size(); ++g) {
            const double next = g + 1 < gaps.size() ? gaps[g + 1].from : gaps.front().from + s;
            const GapRail& r = rails[g];
            const double held = std::clamp(r.heldFrom, gaps[g].from, gaps[g].to);
            add(gaps[g].from, held, r.high ? 1 : 0);
            if (r.heldSteps.empty()) {
                add(held, gaps[g].to, std::clamp(r.heldLevel, 0.0, 1.0));
            } else {
                for (std::size_t k = 0; k < r.heldSteps.size(); ++k) {
                    const double to = k + 1 < r.heldSteps.size() ? r.heldSteps[k + 1].first : gaps[g].to;
                    add(std::max(r.heldSteps[k].first, held), to, std::clamp(r.heldSteps[k].second, 0.0, 1.0));
                }
            }
            if (held < gaps[g].to) held_.push_back({held, gaps[g].to, r.heldLevel});
            if (gaps[g].endsOn) add(gaps[g].to, next, 1);
        }
    }
    // Every stretch cut at the slots' boundaries, twice: to count each
    // slot's pieces, then to place them, by slot (the stretches come in time
    // order from the base, so a slot holds few, in order but where the
    // period wraps), then by start.
    auto eachPiece = [&](auto piece) {
        for (const Stretch& st : stretches_) {
            const double from = std::fmod(st.from, s);
            const double to = from + (st.to - st.from);
            for (int k = static_cast<int>(std::floor(from)); k < to; ++k) {
                const double on = std::max(from, static_cast<double>(k)) - k;
                const double off = std::min(to, static_cast<double>(k + 1)) - k;
                if (off > on) piece(static_cast<std::size_t>(k % slots), on, std::min(off, 1.0), st.level);
            }
        }
    };
    first_.assign(static_cast<std::size_t>(slots) + 1, 0);
    eachPiece([&](std::size_t k, double, double, double) { ++first_[k + 1]; });
    for (std::size_t k = 1; k < first_.size(); ++k) first_[k] += first_[k - 1];
    std::vector<std::size_t> next(first_.begin(), first_.end() - 1);
    pieces_.resize(first_.back());
    eachPiece([&](std::size_t k, double on, double off, double level) {
        pieces_[next[k]++] = LegInterval{on, off, false, level};
    });
    for (int k = 0; k < slots; ++k) {
        const auto from = pieces_.begin() + static_cast<std::ptrdiff_t>(first_[static_cast<std::size_t>(k)]);
        const auto to = pieces_.begin() + static_cast<std::ptrdiff_t>(first_[static_cast<std::size_t>(k) + 1]);
        if (to - from > 1) {
            std::sort(from, to, [](const LegInterval& x, const LegInterval& y) { return x.on < y.on; });
        }
    }
}

namespace {

// The stretch of a list in time order that holds t, or null.
template <typename List>
const typename List::value_type* Holding(const List& list, double t) {
    const auto after = std::upper_bound(list.begin(), list.end(), t,
                                        [](double x, const auto& st) { return x < st.from; });
    if (after == list.begin()) return nullptr;
    return t < (after - 1)->to ? &*(after - 1) : nullptr;
}

}  // namespace

double SwitchedLeg::LevelAt(double slot) const {
    const double s = slots_;
    double t = std::fmod(slot - base_, s);
    if (t < 0) t += s;
    const auto* st = Holding(stretches_, t + base_);
    return st ? st->level : 0.0;
}

bool SwitchedLeg::HeldAt(double slot) const {
    const double s = slots_;
    double t = std::fmod(slot - base_, s);
    if (t < 0) t += s;
    return Holding(held_, t + base_) != nullptr;
}

LegInterval SwitchedLeg::Slot(int k) const {
    const std::size_t a = first_[static_cast<std::size_t>(k)], b = first_[static_cast<std::size_t>(k) + 1];
    return a < b ? pieces_[a] : LegInterval{};
}

void SwitchedLeg::Pulses(int k, std::vector<LegInterval>& out) const {
    out.assign(pieces_.begin() + static_cast<std::ptrdiff_t>(first_[static_cast<std::size_t>(k)]),
               pieces_.begin() + static_cast<std::ptrdiff_t>(first_[static_cast<std::size_t>(k) + 1]));
}

}  // namespace tesmora
