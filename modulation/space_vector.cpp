#include "space_vector.h"

namespace tesmora {

SpaceVectorSlot SpaceVectorOf(double a, double b, double c, double slot) {
    // The sector's order of the legs, largest first.
    struct Order {
        int sector;
        const double* high;
        const double* middle;
        const double* low;
    };
    const Order orders[6] = {{1, &a, &b, &c}, {2, &b, &a, &c}, {3, &b, &c, &a},
                             {4, &c, &b, &a}, {5, &c, &a, &b}, {6, &a, &c, &b}};
    const Order* found = &orders[0];
    for (const Order& o : orders) {
        if (*o.high >= *o.middle && *o.middle >= *o.low) {
            found = &o;
            break;
        }
    }
    const double one = *found->high - *found->middle;  // the largest leg alone on
    const double two = *found->middle - *found->low;   // two legs on
    SpaceVectorSlot s;
    s.sector = found->sector;
    // In odd sectors V_s has one leg on (100, 010, 001), in even ones two.
    s.t1 = s.sector % 2 == 1 ? one : two;
    s.t2 = s.sector % 2 == 1 ? two : one;
    s.t7 = *found->low;
    s.t0 = slot - *found->high + *found->low;
    return s;
}

}  // namespace tesmora
