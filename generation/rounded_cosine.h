#pragma once

namespace tesmora {

// The cosine of x (0 <= x <= 4) rounded to the nearest double, computed in
// double-double arithmetic with plain IEEE operations only, so that every
// platform gets the same bits. C libraries' cosines differ in the last bit
// now and then; this one is slower and is kept for the widths that lie so
// close to a rounding tie that such a bit could decide them.
double RoundedCosine(double x);

}  // namespace tesmora
