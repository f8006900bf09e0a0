/*
 * Builds the C text that a generated header carries when a bridge is driven from a timer's two
 * outputs, on AVR Timer1 or an RP2040 PWM slice. One function writes the explanatory comment and
 * the register defines; the other writes the optional code that starts the timer and feeds it from
 * the table at run time. Both take the kind of bridge from the same test on the layout, so the
 * wording and the polarity bits must be changed together. A target that is not AVR gets the RP2040
 * text.
 */
#include "two_output_bridge.h"

#include "target_header.h"

namespace tesmora {
namespace {

// The layout is taken as unipolar when its defines include an offset for leg B; without one, the
// second output is treated as the complement of the first.
bool Unipolar(const SlotTableLayout& layout) {
    for (const auto& [name, value] : layout.defines) {
        if (name == "LEG_B_OFFSET") return true;
    }
    return false;
}

std::string Pins(const SlotTableLayout& layout, const TargetTimer& timer) {
    const bool avr = timer.Target() == TimerTarget::Avr;
    const std::string a = avr ? "OC1A (PB1)" : "channel A";
    const std::string b = avr ? "OC1B (PB2)" : "channel B";
    if (Unipolar(layout)) {
        return " * " + a + " drives leg A's high switch and " + b + " leg B's (NAME at the\n"
               " * offset NAME_LEG_B_OFFSET); each leg's low switch is the complement,\n"
               " * which its gate driver makes, with the driver's dead time.\n";
    }
    return " * " + a + " drives leg A's high switch and leg B's low switch, " + b + "\n"
           " * leg A's low switch and leg B's high switch: " +
           (timer.HasLowTable() ? "NAME_LOW, off for the dead time\n * on both sides of every pulse of " + a +
                                      ".\n"
                                : "the complement of " + a + ",\n * from the same value.\n");
}

}  // namespace

// The AVR wording has no edge-aligned variant, so it relies on a centre-aligned timer. With ICR1 =
// 1000, a pulse of 300 counts is stored as 700 and is high for 600 ticks.
std::string TwoOutputBridgeDefines(const SlotTableLayout& layout, const TargetTimer& timer, int deadTimeClipped) {
    const HeaderOptions& o = layout.options;
    const bool centre = o.centerAligned;
    std::string text = "\n/*\n";
    if (timer.Target() == TimerTarget::Avr) {
        text += " * ATmega Timer1, phase and frequency correct PWM (mode 8): NAME holds\n"
                " * OCR1A = ICR1 - counts, OC1A inverting, high for 2 * (ICR1 - OCR1A)\n"
                " * ticks around TOP, in the middle of the slot.\n";
    } else {
        text += centre ? " * RP2040 PWM slice, phase-correct: NAME holds CC.A = WRAP + 1 - counts,\n"
                         " * channel A inverted, high for 2 * (WRAP + 1 - CC.A) ticks around the top.\n"
                       : " * RP2040 PWM slice: NAME holds CC.A, channel A high for CC.A ticks from\n"
                         " * the wrap.\n";
    }
    text += Pins(layout, timer);
    if (timer.HasLowTable()) text += DeadTimeClippedComment(deadTimeClipped);
    text += " */\n";
    // The register defines get the name as an argument and are added after the comment has been
    // through Named.
    return Named(text, o.name) + RegisterDefines(timer, o.name);
}

std::string TwoOutputBridgeInit(const SlotTableLayout& layout, const TargetTimer& timer,
                                const IntegerType& type) {
    const HeaderOptions& o = layout.options;
    const std::string& n = o.name;
    const bool avr = timer.Target() == TimerTarget::Avr;
    const bool unipolar = Unipolar(layout);
    auto read = [&](const std::string& table, const std::string& index) {
        return TableRead(o.qualifier, type.name, table, index);
    };
    // Leg B plays what leg A played LEG_B_OFFSET slots earlier. Adding the length first keeps the
    // unsigned index from going below zero, as long as the offset is not above the length: with 20
    // slots and an offset of 10, slot 3 reads entry 13. In the last case both channels get the
    // same value, and opposite polarity makes them complements.
    const std::string b = timer.HasLowTable() ? read(n + "_LOW", "i")
                          : unipolar          ? read(n, "(i + " + n + "_LENGTH - " + n + "_LEG_B_OFFSET) % " + n + "_LENGTH")
                                              : read(n, "i");
    std::string t = "\n#ifdef " + n + "_WANT_INIT\n";
    // For pieces spelled with NAME; those built from read() already carry the real name and go
    // straight into t.
    auto code = [&](const std::string& text) { t += Named(text, n); };
    code("/*\n"
         " * NAME_init() sets the timer up as the table assumes and starts it;\n"
         " * NAME_update(), called from the interrupt named below, loads the values\n"
         " * after the ones that have just begun, and returns 1 when those are the\n"
         " * table's first: the period starts again.\n");
    // INTR and INTE are shared by the slices, so their macros subtract the slice offset that
    // PWM_REG adds: for slice 2, 0x28 + 0xa4 - 0x28 is 0xa4 again.
    code(avr ? " * For the ATmega328P and its kin (avr-libc <avr/io.h> comes first).\n"
               " * Interrupt: TIMER1_OVF_vect (TOV1 at BOTTOM, where OCR1x are updated).\n"
               " * The pins' data direction (DDRB for OC1A and OC1B), sei() and the ISR\n"
               " * remain yours.\n */\n"
             : " * The slice's registers by address, as in the classic header: NAME_SLICE\n"
               " * (0 unless defined), NAME_PWM_BASE (0x40050000 unless defined).\n"
               " * Interrupt: PWM_IRQ_WRAP. The pins' function (GPIO FUNCSEL = PWM), the\n"
               " * clocks and resets, the NVIC and the handler remain yours.\n */\n"
               "#ifndef NAME_SLICE\n#define NAME_SLICE 0u\n#endif\n"
               "#ifndef NAME_PWM_BASE\n#define NAME_PWM_BASE 0x40050000u\n#endif\n"
               "#define NAME_PWM_REG(offset) \\\n"
               "    (*(volatile uint32_t *)((uintptr_t)(NAME_PWM_BASE) + 0x14u * (NAME_SLICE) + (offset)))\n"
               "#define NAME_PWM_INTR NAME_PWM_REG(0xa4u - 0x14u * (NAME_SLICE))\n"
               "#define NAME_PWM_INTE NAME_PWM_REG(0xa8u - 0x14u * (NAME_SLICE))\n");
    // Slots 0 and 1 are loaded by init, so the first update loads slot 2; the modulo keeps the
    // index valid for tables of one or two slots. The variable is static, so init and update must
    // be used from the same translation unit.
    code("\nstatic unsigned NAME_next = 2u % NAME_LENGTH;\n\n"
         "/* The compare values of slot i: A's, and B's. */\n"
         "static inline void NAME_load(unsigned i)\n{\n");
    if (avr) {
        t += "    OCR1A = " + read(n, "i") + ";\n    OCR1B = " + b + ";\n}\n\n";
    } else {
        // One 32-bit write sets both channels, A in the low half and B in the high half, so they
        // change at the same wrap.
        t += "    " + n + "_PWM_REG(0x0Cu) = (uint32_t)" + read(n, "i") + " | ((uint32_t)" + b + " << 16); /* CC */\n}\n\n";
    }
    code("static inline void NAME_init(void)\n{\n");
    // Slot 0 has to be loaded while the timer is stopped, when it takes effect at once, and slot 1
    // after the start, when it waits for the next BOTTOM. In the other order slot 1 would
    // overwrite slot 0 before it was played. Writing a one to TOV1 clears it before the interrupt
    // is enabled.
    if (avr) {
        // OC1A inverting; OC1B not when it is A's complement, inverting as a leg of its own.
        code(std::string("    TCCR1B = 0; /* stopped, normal mode: OCR1x are written at once */\n"
                         "    TCCR1A = 0;\n    TCNT1 = 0;\n    ICR1 = NAME_ICR1;\n    NAME_load(0u);\n"
                         "    TCCR1A = (1 << COM1A1) | (1 << COM1A0) | (1 << COM1B1)") +
             (unipolar ? " | (1 << COM1B0); /* OC1A and OC1B inverting */\n"
                       : "; /* OC1A inverting, OC1B not */\n") +
             "    TCCR1B = (1 << WGM13) | NAME_CS; /* mode 8, and it runs */\n"
             "    NAME_load(1u % NAME_LENGTH); /* buffered for the second slot */\n"
             "    NAME_next = 2u % NAME_LENGTH;\n"
             "    TIFR1 = 1 << TOV1;\n    TIMSK1 = 1 << TOIE1;\n}\n\n");
    } else {
        // A_INV when counting up and down; B_INV where B is inverted against A's rule.
        const bool centre = o.centerAligned;
        // B is inverted in two cases: centred unipolar, where it follows A's inverted rule, and
        // edge-aligned bipolar, where A is not inverted and B must be its complement. With WRAP =
        // 99 and CC = 40 in the latter, A is high for 40 ticks and B for the other 60.
        const bool bInverted = centre == unipolar;
        // The interrupt flag is cleared by writing a one, so a plain write touches this slice
        // only, while the enable is or-ed in to keep the other slices' bits.
        code(std::string("    NAME_PWM_REG(0x00u) = 0u; /* CSR: off, so CC and TOP latch at once */\n"
                         "    NAME_PWM_REG(0x04u) = ((uint32_t)NAME_DIV_INT << 4) | NAME_DIV_FRAC; /* DIV */\n"
                         "    NAME_PWM_REG(0x10u) = NAME_WRAP; /* TOP */\n"
                         "    NAME_PWM_REG(0x08u) = 0u; /* CTR */\n    NAME_load(0u);\n"
                         "    NAME_PWM_REG(0x00u) = 1u") +
             (centre ? " | (1u << 1) | (1u << 2)" : "") + (bInverted ? " | (1u << 3)" : "") + "; /* EN" +
             (centre ? ", PH_CORRECT, A_INV" : "") + (bInverted ? ", B_INV" : "") + " */\n" +
             "    NAME_load(1u % NAME_LENGTH); /* latched at the wrap: the second slot */\n"
             "    NAME_next = 2u % NAME_LENGTH;\n"
             "    NAME_PWM_INTR = 1u << (NAME_SLICE);\n    NAME_PWM_INTE |= 1u << (NAME_SLICE);\n}\n\n");
    }
    // The slot just begun is the one before NAME_next, worked out before that advances; adding the
    // length first makes 0 step back to the last slot. Each call moves on one slot, so it must run
    // exactly once per interrupt or the table falls out of step with the timer.
    code("static inline int NAME_update(void)\n{\n"
         "    const unsigned begun = (NAME_next + NAME_LENGTH - 1u) % NAME_LENGTH;\n");
    // The AVR clears TOV1 itself on entering the vector; the RP2040 flag stays set until written,
    // and the interrupt would fire again.
    if (!avr) code("    NAME_PWM_INTR = 1u << (NAME_SLICE);\n");
    code("    NAME_load(NAME_next);\n"
         "    NAME_next = NAME_next + 1u == NAME_LENGTH ? 0u : NAME_next + 1u;\n"
         "    return begun == 0u;\n}\n");
    t += "#endif /* " + n + "_WANT_INIT */\n";
    return t;
}

}  // namespace tesmora
