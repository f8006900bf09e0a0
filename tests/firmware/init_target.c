/* Sets a timer up with the init function of a header made by tesmora-tables
 * --target, and feeds it from its interrupt, the way firmware would: for the
 * cross compilers, which only compile it.
 * -DDEVICE_HEADER='"stm32_device.h"' or '<avr/io.h>' (none for the RP2040)
 * -DTABLE_HEADER='"x.h"' */
#ifdef DEVICE_HEADER
#include DEVICE_HEADER
#endif
#define SPWMTABLE_WANT_INIT
#include TABLE_HEADER

#if defined(SPWMTABLE_HALF_PERIOD) && SPWMTABLE_HALF_PERIOD != SPWMTABLE_LENGTH
#error "the table is one half period"
#endif

volatile int polarity;

void start(void);
void on_update(void);

void start(void) { SPWMTABLE_init(); }

/* The timer's interrupt: the next value, and the bridge's other polarity
 * when the table starts again. */
void on_update(void) {
#ifdef SPWMTABLE_BURST
    /* The DMA feeds the table; the interrupt only counts. */
    polarity = !polarity;
#else
    if (SPWMTABLE_update()) polarity = !polarity;
#endif
}
