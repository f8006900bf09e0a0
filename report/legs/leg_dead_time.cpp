/*
 * Shifts each commanded edge by the current's sign there, then drops the pulse, merges it into the
 * last one kept, or appends it.
 */
#include "leg_dead_time.h"

namespace tesmora {

std::vector<LegPulse> LegWithDeadTime(const std::vector<LegPulse>& commands, double deadTime,
                                      const std::function<double(double)>& current, int* lostGaps) {
    std::vector<LegPulse> out;
    out.reserve(commands.size());
    int lost = 0;
    for (const LegPulse& c : commands) {
        LegPulse p = c;
        if (deadTime > 0) {
            // Both tests sample the commanded instants; a current of exactly 0 delays neither
            // edge.
            if (current(c.on) > 0) p.on += deadTime;
            if (current(c.off) < 0) p.off += deadTime;
        }
        if (!(p.off > p.on)) continue;
        if (!out.empty() && p.on <= out.back().off) {
            // The off-time between the two is gone.
            ++lost;
            // A previous fall delayed to 13 outlasts a pulse ending at 12, so the end only ever
            // grows.
            if (p.off > out.back().off) out.back().off = p.off;
            continue;
        }
        out.push_back(p);
    }
    if (lostGaps) *lostGaps = lost;
    return out;
}

}  // namespace tesmora
