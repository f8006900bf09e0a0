/* Includes one header made by tesmora-tables --header and checks every value
 * on the host: microseconds against a golden table file, timer counts against
 * their own computation here. Built as C99 and as C++17 by gcc and clang.
 *
 * -DTABLE_HEADER='"x.h"' -DTABLE=name -DTYPE=uint16_t -DF=50 -DN=200
 * -DUDC=300 -DUSIN=220, then either -DGOLDEN='"items.inc"' (the items of a
 * golden decimal file) or -DCLOCK=72e6 [-DPRESCALER=8] [-DCENTRE=1]
 * [-DCAP_DUTY=0.7] [-DMIN_US=3]. Exits 0 when every value is right. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include TABLE_HEADER

#ifdef __cplusplus
#include <type_traits>
static_assert(std::is_same<std::remove_cv<std::remove_reference<decltype(TABLE[0])>::type>::type,
                           TYPE>::value,
              "the array's type");
#endif

#define CAT(a, b) a##b
#define XCAT(a, b) CAT(a, b)
#define LENGTH XCAT(TABLE, _LENGTH)
#define TOP XCAT(TABLE, _TOP)

#ifndef PRESCALER
#define PRESCALER 1
#endif
#ifndef CENTRE
#define CENTRE 0
#endif

static int failures = 0;

static void expect(int ok, const char* what, long index, double got, double want) {
    if (!ok) {
        ++failures;
        if (failures <= 10) printf("%s [%ld]: %.17g, expected %.17g\n", what, index, got, want);
    }
}

#ifdef CLOCK
/* The pulse width in seconds by the equal-area rule, pi to eight digits. */
static double seconds(int i) {
    const double pi = 3.1415926;
    const double k = (((USIN / (double)UDC) / 2) / pi) / F;
    return k * (cos(((double)(i - 1) / N) * pi) - cos(((double)i / N) * pi));
}

/* Rounds x to the nearest whole number; a value this close to a half may
 * fairly go either way, so both neighbours are accepted there. */
static int rounds_to(long double x, double value) {
    const long double below = floorl(x);
    if (fabsl(x - below - 0.5L) < 1e-6L) return value == (double)below || value == (double)below + 1;
    return value == (double)nearbyintl(x);
}
#endif

int main(void) {
    long i;
    expect(LENGTH == N, "LENGTH", -1, LENGTH, N);
    expect(sizeof TABLE / sizeof TABLE[0] == N, "elements", -1,
           (double)(sizeof TABLE / sizeof TABLE[0]), N);
    expect(sizeof TABLE[0] == sizeof(TYPE), "element size", -1, (double)sizeof TABLE[0],
           (double)sizeof(TYPE));
#ifdef GOLDEN
    {
        static const long golden[] = {
#include GOLDEN
        };
        expect(sizeof golden / sizeof golden[0] == N, "golden items", -1,
               (double)(sizeof golden / sizeof golden[0]), N);
        for (i = 0; i < N; ++i) expect(TABLE[i] == golden[i], "us", i, (double)TABLE[i], golden[i]);
    }
#else
    {
        const long double scale = (long double)CLOCK / PRESCALER / (CENTRE ? 2 : 1);
        const long double top = scale / (2.0L * N * fabs((double)F));
        expect(rounds_to(top, (double)TOP), "TOP", -1, (double)TOP, (double)top);
        for (i = 0; i < N; ++i) {
            long double want = (long double)seconds((int)i + 1) * scale;
            const double got = (double)TABLE[i];
#ifdef CAP_DUTY
            {
                const double cap = floor(CAP_DUTY * (double)TOP + 1e-9);
                if (fabsl(want) > cap + 0.5L) want = want < 0 ? -cap : cap;
            }
#endif
#ifdef MIN_US
            /* One count lasts 1e6 / scale microseconds. */
            if (fabsl(nearbyintl(want)) * 1e6L / scale < MIN_US - 1e-9L) want = 0;
#endif
            expect(rounds_to(want, got), "count", i, got, (double)want);
        }
    }
#endif
    if (failures) printf("%d values wrong\n", failures);
    return failures ? EXIT_FAILURE : EXIT_SUCCESS;
}
