#pragma once

namespace tesmora {

// One slot of a three-phase table as a space-vector modulator describes it:
// the sector (1 ... 6) and how long each switching state lasts, from the
// three legs' on-times in the slot (any unit). With the vectors V1 = 100,
// V2 = 110, V3 = 010, V4 = 011, V5 = 001, V6 = 101 (legs A B C, 1 = upper
// switch on), sector s lies between V_s and V_(s+1) (V7 after V6 is V1):
// sector 1 has A >= B >= C, 2 B >= A >= C, 3 B >= C >= A, 4 C >= B >= A,
// 5 C >= A >= B, 6 A >= C >= B (ties go to the lower sector). T1 is the time
// on V_s, T2 on V_(s+1), T0 on the zero vectors 000 and 111, of which T7 on
// 111: with on-times max >= mid >= min, the state with the max leg alone on
// lasts max - mid, with two legs on mid - min, 111 min, 000 slot - max. So
// T1 + T2 + T0 is the slot, and min = T7, mid = T7 + (the two-leg time),
// max = mid + (the one-leg time) give the on-times back. As a centre-aligned
// modulator places them, each leg's pulse about the slot's middle.
struct SpaceVectorSlot {
    int sector = 1;
    double t1 = 0;
    double t2 = 0;
    double t0 = 0;
    double t7 = 0;  // the part of t0 with all three upper switches on
};

SpaceVectorSlot SpaceVectorOf(double a, double b, double c, double slot);

}  // namespace tesmora
