/* Includes a header made by tesmora-tables --modulation ... --header and
 * prints every slot the way firmware unfolds it: leg A from the array, the
 * other legs by the header's offset. The firmware test compares the lines
 * with the CSV of the same pattern. Built as C99 and C++17 by gcc and clang.
 *
 * -DTABLE_HEADER='"x.h"' -DTABLE=name [-DOFFSET=name_PHASE_OFFSET -DLEGS=3] */
#include <stdio.h>

#include TABLE_HEADER

#define CAT(a, b) a##b
#define XCAT(a, b) CAT(a, b)
#define LENGTH XCAT(TABLE, _LENGTH)
#define SLOTS XCAT(TABLE, _SLOTS)
#define PER_SLOT XCAT(TABLE, _VALUES_PER_SLOT)
#ifndef LEGS
#define LEGS 1
#define OFFSET 0
#endif

typedef char length_matches[sizeof TABLE / sizeof TABLE[0] == LENGTH ? 1 : -1];
typedef char slots_match[LENGTH == SLOTS * PER_SLOT ? 1 : -1];

int main(void) {
    unsigned long k, leg, v;
    for (k = 0; k < SLOTS; ++k) {
        printf("%lu", k);
        for (leg = 0; leg < LEGS; ++leg) {
            /* A leg delayed by leg * OFFSET slots has in slot k what A has earlier. */
            const unsigned long from = (k + SLOTS - (leg * OFFSET) % SLOTS) % SLOTS;
            for (v = 0; v < PER_SLOT; ++v) printf(",%ld", (long)TABLE[from * PER_SLOT + v]);
        }
        printf("\n");
    }
    return 0;
}
