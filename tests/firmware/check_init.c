/* Runs the init and update functions of a header made by tesmora-tables
 * --target on the host, against register files that stand for the
 * timer's, and checks every register and bit they set by the reference
 * manuals' register descriptions, then the order in which the interrupt
 * feeds the table.
 * -DTABLE_HEADER='"x.h"' -DSTM32, -DAVR_TIMER1 or -DRP2040 [-DCENTRE] [-DLOW]
 * [-DBRIDGE=1, 2 or 3: a bipolar, unipolar or three-phase table, STM32 only] */
#include <stdint.h>
#include <stdio.h>

#if defined(STM32)
/* The TIMx register map (offsets 0x00 ... 0x4C). */
typedef struct {
    volatile uint32_t CR1, CR2, SMCR, DIER, SR, EGR, CCMR1, CCMR2, CCER, CNT, PSC, ARR, RCR, CCR1,
        CCR2, CCR3, CCR4, BDTR, DCR, DMAR;
} TIM_TypeDef;
static TIM_TypeDef timer;
#define TIM1 (&timer)
#elif defined(AVR_TIMER1)
/* Timer1's registers and bit numbers, as the ATmega328P datasheet names them. */
static volatile uint8_t TCCR1A, TCCR1B, TIMSK1, TIFR1;
static volatile uint16_t ICR1, OCR1A, OCR1B;
/* The counter: left alone while stopped; once CS1 starts it, every read
 * finds it a tick further on. */
static volatile uint16_t counter;
static volatile uint16_t *counter_access(void) {
    if (TCCR1B & 7) ++counter;
    return &counter;
}
#define TCNT1 (*counter_access())
enum { WGM10 = 0, WGM11 = 1, COM1B0 = 4, COM1B1 = 5, COM1A0 = 6, COM1A1 = 7 };
enum { CS10 = 0, CS11 = 1, CS12 = 2, WGM12 = 3, WGM13 = 4 };
enum { TOIE1 = 0, OCIE1A = 1, OCIE1B = 2, TOV1 = 0, OCF1A = 1, OCF1B = 2 };
#elif defined(RP2040)
/* The PWM block: eight slices of CSR, DIV, CTR, CC, TOP, then EN, INTR, INTE. */
static uint32_t pwm[0xb4 / 4];
#define SPWMTABLE_PWM_BASE ((uintptr_t)pwm)
#define SPWMTABLE_SLICE 3u
#endif

#define SPWMTABLE_WANT_INIT
#include TABLE_HEADER

#ifndef SPWMTABLE_VALUES_PER_SLOT
#define SPWMTABLE_VALUES_PER_SLOT 1
#endif

static int failures;
static void expect(int ok, const char* what, long got, long wanted) {
    if (!ok) {
        printf("check_init: %s is %ld, not %ld\n", what, got, wanted);
        ++failures;
    }
}
#define EXPECT_EQ(got, wanted) expect((long)(got) == (long)(wanted), #got, (long)(got), (long)(wanted))

static void registers(void) {
#if defined(STM32)
    EXPECT_EQ(timer.PSC, SPWMTABLE_PSC);
    EXPECT_EQ(timer.ARR, SPWMTABLE_ARR);
    EXPECT_EQ(timer.RCR, SPWMTABLE_RCR);
#ifdef BRIDGE
    /* CCMR1: OC1M[6:4] and OC2M[14:12] = 110 (PWM mode 1), for the bipolar
     * bridge's leg B 111 (PWM mode 2: the complement), OC1PE (bit 3) and
     * OC2PE (bit 11); CCMR2 the same for channel 3. */
    EXPECT_EQ(timer.CCMR1, BRIDGE == 1 ? 0x7868 : 0x6868);
    EXPECT_EQ(timer.CCMR2, BRIDGE == 3 ? 0x68 : 0);
    /* CCER: CCxE and CCxNE of each channel (bits 0, 2, 4, 6, 8, 10). */
    EXPECT_EQ(timer.CCER, BRIDGE == 3 ? 0x555 : 0x55);
#else
    /* CCMR1: OC1M[6:4] = 110 (PWM mode 1), OC1PE (bit 3), CC1S = 00 (output). */
    EXPECT_EQ(timer.CCMR1, 0x68);
    /* CCER: CC1E (bit 0) and CC1NE (bit 2), CC1P = CC1NP = 0: active high. */
    EXPECT_EQ(timer.CCER, 0x05);
#endif
    /* BDTR: MOE (bit 15), DTG[7:0]. */
#ifdef SPWMTABLE_DTG
    EXPECT_EQ(timer.BDTR, 0x8000 | SPWMTABLE_DTG);
#else
    EXPECT_EQ(timer.BDTR, 0x8000);
#endif
    /* CR1: CEN (bit 0), ARPE (bit 7), CMS[6:5], CKD[9:8]; DIR 0. */
#ifdef SPWMTABLE_CKD
    EXPECT_EQ(timer.CR1, 1 | 0x80 | (SPWMTABLE_CMS << 5) | (SPWMTABLE_CKD << 8));
#else
    EXPECT_EQ(timer.CR1, 1 | 0x80 | (SPWMTABLE_CMS << 5));
#endif
#ifdef CENTRE
    EXPECT_EQ(SPWMTABLE_CMS, 1);
    /* One update a slot, or one a half slot with two values a slot. */
    EXPECT_EQ(SPWMTABLE_RCR, SPWMTABLE_VALUES_PER_SLOT == 2 ? 0 : 1);
    /* Writing ARR into the counter turns it downwards without an update:
     * the first slot counts down from ARR as every other. */
    EXPECT_EQ(timer.CNT, SPWMTABLE_ARR);
#endif
    EXPECT_EQ(timer.EGR, 1);  /* UG */
#ifdef BURST
    /* DCR: DBL[12:8] = 2 (three transfers), DBA[4:0] = 13 (CCR1 at 0x34);
     * DIER: UDE (bit 8), the update DMA request. */
    EXPECT_EQ(timer.DCR, (2 << 8) | 13);
    EXPECT_EQ(timer.DIER, 1 << 8);
#else
    EXPECT_EQ(timer.DIER, 1); /* UIE */
#endif
#elif defined(AVR_TIMER1)
    EXPECT_EQ(ICR1, SPWMTABLE_ICR1);
    EXPECT_EQ(TCCR1B & 7, SPWMTABLE_CS);
#ifdef CENTRE
    /* Mode 8: WGM13:0 = 1000; OC1A inverting (COM1A = 11), OC1B not (10). */
    EXPECT_EQ(TCCR1A & 3, 0);
    EXPECT_EQ((TCCR1B >> 3) & 3, 2);
#ifdef LOW
    EXPECT_EQ(TCCR1A >> 4, 0xE);
#else
    EXPECT_EQ(TCCR1A >> 4, 0xC);
#endif
    EXPECT_EQ(TIMSK1, 1); /* TOIE1 */
#else
    /* Mode 14: WGM13:0 = 1110; OC1A not inverting (COM1A = 10). */
    EXPECT_EQ(TCCR1A & 3, 2);
    EXPECT_EQ((TCCR1B >> 3) & 3, 3);
    EXPECT_EQ(TCCR1A >> 4, 0x8);
    EXPECT_EQ(OCR1B, 0);        /* its match marks BOTTOM */
    EXPECT_EQ(TIMSK1, 1 << 2);  /* OCIE1B */
#endif
    EXPECT_EQ(SPWMTABLE_WGM, ((TCCR1B >> 3) & 3) << 2 | (TCCR1A & 3));
#elif defined(RP2040)
    const uint32_t* slice = &pwm[SPWMTABLE_SLICE * 5];
    /* CSR: EN (bit 0), PH_CORRECT (bit 1), A_INV (bit 2), B_INV (bit 3) 0. */
#ifdef CENTRE
    EXPECT_EQ(slice[0], 0x7);
#else
    EXPECT_EQ(slice[0], 0x1);
#endif
    EXPECT_EQ((slice[0] >> 1) & 1, SPWMTABLE_PH_CORRECT);
    /* DIV: INT[11:4], FRAC[3:0]. */
    EXPECT_EQ(slice[1], (SPWMTABLE_DIV_INT << 4) | SPWMTABLE_DIV_FRAC);
    EXPECT_EQ(slice[2], 0); /* CTR */
    EXPECT_EQ(slice[4], SPWMTABLE_WRAP);
    EXPECT_EQ(pwm[0xa8 / 4], 1u << SPWMTABLE_SLICE); /* INTE */
    EXPECT_EQ(pwm[0xa4 / 4], 1u << SPWMTABLE_SLICE); /* INTR: cleared by writing 1 */
#endif
}

/* The compare value the timer holds for the next slot. */
static long compare(void) {
#if defined(STM32)
    return (long)timer.CCR1;
#elif defined(AVR_TIMER1)
    return (long)OCR1A;
#else
    return (long)(pwm[SPWMTABLE_SLICE * 5 + 3] & 0xFFFF);
#endif
}

static long low_compare(void) {
#if defined(AVR_TIMER1)
    return (long)OCR1B;
#elif defined(RP2040)
    return (long)(pwm[SPWMTABLE_SLICE * 5 + 3] >> 16);
#else
    return 0;
#endif
}

#if defined(BRIDGE) && !defined(BURST)
/* Leg p's value at item i, by the unfolding rule of the header's comment:
 * leg B in slot k is leg A in slot (k + SLOTS - OFFSET) % SLOTS, leg C the
 * same with twice the offset; or each leg its own row. */
static long leg_value(int p, unsigned i) {
    const unsigned per = SPWMTABLE_VALUES_PER_SLOT, slots = SPWMTABLE_SLOTS;
    const unsigned slot = i / per, half = i % per;
#if defined(SPWMTABLE_LEGS)
    (void)slot;
    (void)half;
    (void)slots;
    return (long)SPWMTABLE[p][i];
#else
#if defined(SPWMTABLE_PHASE_OFFSET)
    const unsigned offset = (unsigned)p * SPWMTABLE_PHASE_OFFSET;
#elif defined(SPWMTABLE_LEG_B_OFFSET)
    const unsigned offset = (unsigned)p * SPWMTABLE_LEG_B_OFFSET;
#else
    const unsigned offset = 0; /* bipolar: the same value, the complement by the mode */
    (void)p;
#endif
    return (long)SPWMTABLE[((slot + slots - offset % slots) % slots) * per + half];
#endif
}
#endif

int main(void) {
    SPWMTABLE_init();
    registers();
#ifdef BURST
    /* The DMA's first burst, item 0, plays from the second update: the
     * last item is preloaded for the first. */
    EXPECT_EQ(SPWMTABLE_BURST, 3);
    EXPECT_EQ(timer.CCR1, SPWMTABLE[SPWMTABLE_LENGTH - 1][0]);
    EXPECT_EQ(timer.CCR2, SPWMTABLE[SPWMTABLE_LENGTH - 1][1]);
    EXPECT_EQ(timer.CCR3, SPWMTABLE[SPWMTABLE_LENGTH - 1][2]);
    (void)low_compare;
    (void)compare;
    return failures == 0 ? 0 : 1;
#else
    /* The buffer holds the second slot's value once the first plays. */
#ifndef BRIDGE
    EXPECT_EQ(compare(), SPWMTABLE[1 % SPWMTABLE_LENGTH]);
#endif
    /* Each update, at the start of slot k, loads the value of slot k + 1,
     * and says when slot k is the table's first. */
    for (unsigned k = 1; k <= 2u * SPWMTABLE_LENGTH + 1u; ++k) {
        const int first = SPWMTABLE_update();
        EXPECT_EQ(first, k % SPWMTABLE_LENGTH == 0);
#if defined(BRIDGE) && !defined(BURST)
        EXPECT_EQ(timer.CCR1, leg_value(0, (k + 1) % SPWMTABLE_LENGTH));
        EXPECT_EQ(timer.CCR2, leg_value(BRIDGE == 1 ? 0 : 1, (k + 1) % SPWMTABLE_LENGTH));
        if (BRIDGE == 3) EXPECT_EQ(timer.CCR3, leg_value(2, (k + 1) % SPWMTABLE_LENGTH));
#else
        EXPECT_EQ(compare(), SPWMTABLE[(k + 1) % SPWMTABLE_LENGTH]);
#endif
#ifdef LOW
        EXPECT_EQ(low_compare(), SPWMTABLE_LOW[(k + 1) % SPWMTABLE_LENGTH]);
#endif
    }
    (void)low_compare;
    (void)compare;
    if (failures == 0) return 0;
    return 1;
#endif
}
