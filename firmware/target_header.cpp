#include "target_header.h"

#include "c_literal.h"
#include "c_qualifier.h"
#include "slot_table_header.h"

namespace tesmora {
namespace {

std::string Rules(const TargetTimer& timer, bool centre) {
    switch (timer.Target()) {
    case TimerTarget::Generic: return {};
    case TimerTarget::Stm32:
        return centre ? " * STM32 advanced-control timer (TIM1/TIM8), channel 1 in PWM mode 1,\n"
                        " * centre-aligned: NAME holds TIMx_CCR1, the pin is high for 2 * CCR1\n"
                        " * ticks around the underflow (0: never, ARR and more: all of the slot).\n"
                      : " * STM32 advanced-control timer (TIM1/TIM8; a general-purpose one without\n"
                        " * the dead time), channel 1 in PWM mode 1, edge-aligned up-counting:\n"
                        " * NAME holds TIMx_CCR1, the pin is high for CCR1 ticks from the\n"
                        " * slot's start (0: never, above ARR: all of the slot).\n";
    case TimerTarget::Avr:
        return centre ? " * ATmega Timer1, phase and frequency correct PWM (mode 8), OC1A\n"
                        " * inverting: NAME holds OCR1A = ICR1 - counts, the pin is high for\n"
                        " * 2 * (ICR1 - OCR1A) ticks around TOP, so no pulse straddles the update\n"
                        " * of OCR1A at BOTTOM (ICR1: never, 0: all of the slot).\n"
                      : " * ATmega Timer1, fast PWM (mode 14), OC1A non-inverting: NAME holds\n"
                        " * OCR1A = counts - 1, the pin is high for OCR1A + 1 ticks from BOTTOM\n"
                        " * (ICR1: all of the slot). A pulse of 0 counts cannot be made: OCR1A = 0\n"
                        " * is a spike of one tick.\n";
    case TimerTarget::Rp2040:
        return centre ? " * RP2040 PWM slice, phase-correct, channel A inverted: NAME holds\n"
                        " * CC.A = WRAP + 1 - counts, the pin is high while the counter is not\n"
                        " * below CC.A, 2 * (WRAP + 1 - CC.A) ticks around the top, so no pulse\n"
                        " * straddles the latch of CC at 0 (WRAP + 1: never, 0: all of the slot).\n"
                      : " * RP2040 PWM slice, channel A: NAME holds CC.A, the pin is high while\n"
                        " * the counter is below it, CC.A ticks from the wrap (0: never, WRAP + 1:\n"
                        " * all of the slot). Slot: (WRAP + 1) * (DIV_INT + DIV_FRAC / 16) clocks.\n";
    }
    return {};
}

bool Has(const TargetTimer& timer, const std::string& name) {
    for (const TargetRegister& r : timer.Registers()) {
        if (r.name == name) return true;
    }
    return false;
}

// An item of a table as the firmware reads it.
std::string Read(const HeaderPlan& plan, const std::string& table, const std::string& index) {
    return TableRead(plan.options.qualifier, plan.type->name, table, index);
}

}  // namespace

std::string Named(const std::string& text, const std::string& name) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t found = text.find("NAME", at);
        if (found == std::string::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, found - at) + name;
        at = found + 4;
    }
    return out;
}

// One #define a register, its meaning beside it.
std::string RegisterDefines(const TargetTimer& timer, const std::string& name) {
    std::string text;
    for (const TargetRegister& r : timer.Registers()) {
        text += "#define " + name + "_" + r.name + " " + UnsignedLiteral(r.value) + "  /* " + r.meaning + " */\n";
    }
    return text;
}

std::string DeadTimeClippedComment(int slots) {
    return " * Dead time: " + std::to_string(slots) + (slots == 1 ? " slot asks" : " slots ask") +
           " for a pulse too long to keep it; the high side's\n"
           " * compare is then the dead time itself (the pulse shortened, or dropped\n"
           " * where the slot is shorter), so every gap keeps it.\n";
}

std::string TableRead(const std::string& qualifier, std::string_view type, const std::string& table,
                      const std::string& index) {
    // Through pgm_read_* from PROGMEM.
    if (!NamesProgmem(qualifier)) return table + "[" + index + "]";
    const char* reader = type.find('8') != std::string_view::npos    ? "pgm_read_byte"
                         : type.find("16") != std::string_view::npos ? "pgm_read_word"
                                                                      : "pgm_read_dword";
    return std::string(reader) + "(&" + table + "[" + index + "])";
}

std::string TargetDefines(const HeaderPlan& plan, const TargetTimer& timer) {
    const HeaderOptions& o = plan.options;
    std::string text = "\n/*\n" + Named(Rules(timer, o.centerAligned), o.name);
    if (timer.HasLowTable()) {
        text += Named(timer.Target() == TimerTarget::Avr
                          ? " * NAME_LOW holds OCR1B for the low side on OC1B, not inverting, high\n"
                            " * for 2 * OCR1B ticks around BOTTOM: the dead time apart on both sides.\n"
                          : " * NAME_LOW holds CC.B for the low side on channel B, not inverted,\n"
                            " * high for 2 * CC.B ticks around 0: the dead time apart on both sides.\n",
                      o.name);
        text += DeadTimeClippedComment(plan.deadTimeClipped);
    }
    text += " */\n";
    text += RegisterDefines(timer, o.name);
    text += Named(
        "\n/*\n"
        " * The table is one half period of NAME_HALF_PERIOD slots. After its last\n"
        " * slot the bridge's polarity flips, and the table plays again for the\n"
        " * second half period. ",
        o.name);
    text += o.centerAligned
                ? "Centre-aligned, every pulse sits in the middle of\n"
                  " * its slot, so the flip at the slot's boundary falls between two pulses,\n"
                  " * a moment when the switches are still.\n"
                : "Edge-aligned, every pulse starts with its slot,\n"
                  " * so the flip at the slot's boundary falls on the rising edge of the\n"
                  " * first pulse.\n";
    text += " */\n#define " + o.name + "_HALF_PERIOD " + std::to_string(plan.inputs.pulses) + "\n";
    return text;
}

std::string TargetInit(const HeaderPlan& plan, const TargetTimer& timer) {
    const HeaderOptions& o = plan.options;
    const std::string& n = o.name;
    const bool centre = o.centerAligned;
    const bool low = timer.HasLowTable();
    std::string t = "\n#ifdef " + n + "_WANT_INIT\n";
    auto code = [&](const std::string& text) { t += Named(text, n); };
    code("/*\n"
         " * NAME_init() sets the timer up as the table assumes and starts it;\n"
         " * NAME_update(), called from the interrupt named below, loads the value\n"
         " * of the slot after the one that has just begun, and returns 1 when that\n"
         " * one is the table's first: the moment the bridge's polarity flips.\n");
    switch (timer.Target()) {
    case TimerTarget::Generic: break;
    case TimerTarget::Stm32: {
        code(" * The device header (CMSIS: TIM_TypeDef, TIM1) comes before this one;\n"
             " * NAME_TIM is the timer (TIM1 unless defined). Interrupt: the timer's\n"
             " * update (TIM1_UP). The pins' alternate functions, the timer's clock\n"
             " * (RCC), the NVIC and the interrupt handler remain yours.\n"
             " */\n"
             "#ifndef NAME_TIM\n#define NAME_TIM TIM1\n#endif\n\n"
             "static unsigned NAME_next = 2u % NAME_LENGTH;\n\n"
             "static inline void NAME_init(void)\n{\n"
             "    NAME_TIM->CR1 = 0u; /* stopped while it is set up */\n"
             "    NAME_TIM->PSC = NAME_PSC;\n"
             "    NAME_TIM->ARR = NAME_ARR;\n"
             "    NAME_TIM->RCR = NAME_RCR; /* before the counter starts: updates at the overflow */\n"
             "    NAME_TIM->CCMR1 = (6u << 4) | (1u << 3); /* OC1M = 110: PWM mode 1; OC1PE: preload */\n"
             "    NAME_TIM->CCER = (1u << 0) | (1u << 2); /* CC1E, CC1NE: OC1 and OC1N, active high */\n");
        code(std::string("    NAME_TIM->BDTR = (1u << 15)") + (Has(timer, "DTG") ? " | NAME_DTG" : "") +
             "; /* MOE" + (Has(timer, "DTG") ? ", the dead time" : "") + " */\n");
        code("    NAME_TIM->CCR1 = NAME[0];\n");
        code(std::string("    NAME_TIM->CR1 = ") + (Has(timer, "CKD") ? "(NAME_CKD << 8) | " : "") +
             "(1u << 7) | (NAME_CMS << 5); /* " + (Has(timer, "CKD") ? "CKD, " : "") + "ARPE, CMS */\n");
        code("    NAME_TIM->EGR = 1u; /* UG: PSC, ARR, RCR and CCR1 take effect now */\n");
        if (centre) {
            code("    NAME_TIM->CNT = NAME_ARR; /* the first slot counts down from ARR, as every slot */\n");
        }
        code("    NAME_TIM->SR = 0u;\n"
             "    NAME_TIM->CCR1 = NAME[1u % NAME_LENGTH]; /* preloaded for the second slot */\n"
             "    NAME_next = 2u % NAME_LENGTH;\n"
             "    NAME_TIM->DIER = 1u << 0; /* UIE */\n"
             "    NAME_TIM->CR1 |= 1u; /* CEN */\n}\n\n"
             "static inline int NAME_update(void)\n{\n"
             "    const unsigned begun = (NAME_next + NAME_LENGTH - 1u) % NAME_LENGTH;\n"
             "    NAME_TIM->SR = ~1u; /* UIF */\n"
             "    NAME_TIM->CCR1 = NAME[NAME_next];\n"
             "    NAME_next = NAME_next + 1u == NAME_LENGTH ? 0u : NAME_next + 1u;\n"
             "    return begun == 0u;\n}\n");
        break;
    }
    case TimerTarget::Avr: {
        const std::string vector = centre ? "TIMER1_OVF_vect" : "TIMER1_COMPB_vect";
        code(" * For the ATmega328P and its kin (avr-libc <avr/io.h> comes first).\n"
             " * Interrupt: " + vector +
             (centre ? " (TOV1 at BOTTOM, where OCR1x are updated).\n"
                     : " (OCR1B = 0 matches at BOTTOM, just after\n * OCR1A is updated).\n") +
             " * The pins' data direction (DDRB for OC1A" + (low ? " and OC1B" : "") +
             "), sei() and the ISR\n * remain yours.\n */\n");
        code("static unsigned NAME_next = 2u % NAME_LENGTH;\n\n"
             "static inline void NAME_init(void)\n{\n"
             "    TCCR1B = 0; /* stopped, normal mode: OCR1x are written at once */\n"
             "    TCCR1A = 0;\n"
             "    TCNT1 = 0;\n"
             "    ICR1 = NAME_ICR1;\n");
        t += "    OCR1A = " + Read(plan, n, "0") + ";\n";
        t += "    OCR1B = " + (low ? Read(plan, n + "_LOW", "0") : std::string("0")) + ";\n";
        if (centre) {
            code(std::string("    TCCR1A = (1 << COM1A1) | (1 << COM1A0)") + (low ? " | (1 << COM1B1)" : "") +
                 "; /* OC1A inverting" + (low ? ", OC1B not" : "") + " */\n"
                 "    TCCR1B = (1 << WGM13) | NAME_CS; /* mode 8, and it runs */\n");
        } else {
            code("    TCCR1A = (1 << COM1A1) | (1 << WGM11); /* OC1A not inverting */\n"
                 "    TCCR1B = (1 << WGM13) | (1 << WGM12) | NAME_CS; /* mode 14, and it runs */\n");
        }
        t += "    OCR1A = " + Read(plan, n, "1u % " + n + "_LENGTH") + "; /* buffered for the second slot */\n";
        if (low) t += "    OCR1B = " + Read(plan, n + "_LOW", "1u % " + n + "_LENGTH") + ";\n";
        code("    NAME_next = 2u % NAME_LENGTH;\n");
        code(centre ? "    TIFR1 = 1 << TOV1;\n    TIMSK1 = 1 << TOIE1;\n}\n\n"
                    : "    /* OCR1B = 0 matches at slot 0's BOTTOM too, one timer clock after the\n"
                      "     * start (up to a prescaler's count of CPU clocks); the write to TCNT1\n"
                      "     * blocks that match, but a flag cleared before it would come back:\n"
                      "     * clear it once the counter has left BOTTOM, and the first interrupt\n"
                      "     * is slot 1's. */\n"
                      "    while (TCNT1 == 0) {\n    }\n"
                      "    TIFR1 = 1 << OCF1B;\n    TIMSK1 = 1 << OCIE1B;\n}\n\n");
        code("static inline int NAME_update(void)\n{\n"
             "    const unsigned begun = (NAME_next + NAME_LENGTH - 1u) % NAME_LENGTH;\n");
        t += "    OCR1A = " + Read(plan, n, n + "_next") + ";\n";
        if (low) t += "    OCR1B = " + Read(plan, n + "_LOW", n + "_next") + ";\n";
        code("    NAME_next = NAME_next + 1u == NAME_LENGTH ? 0u : NAME_next + 1u;\n"
             "    return begun == 0u;\n}\n");
        break;
    }
    case TimerTarget::Rp2040: {
        code(" * The slice's registers by address (RP2040 datasheet, PWM: base\n"
             " * 0x40050000, 0x14 a slice; CSR, DIV, CTR, CC, TOP; INTR 0xa4, INTE\n"
             " * 0xa8); NAME_SLICE is the slice (0 unless defined), NAME_PWM_BASE the\n"
             " * block's address (0x40050000 unless defined). Interrupt:\n"
             " * PWM_IRQ_WRAP. The pins' function (GPIO FUNCSEL = PWM), the clocks\n"
             " * and resets, the NVIC and the handler remain yours.\n"
             " */\n"
             "#ifndef NAME_SLICE\n#define NAME_SLICE 0u\n#endif\n"
             "#ifndef NAME_PWM_BASE\n#define NAME_PWM_BASE 0x40050000u\n#endif\n"
             "#define NAME_PWM_REG(offset) \\\n"
             "    (*(volatile uint32_t *)((uintptr_t)(NAME_PWM_BASE) + 0x14u * (NAME_SLICE) + (offset)))\n"
             "#define NAME_PWM_INTR NAME_PWM_REG(0xa4u - 0x14u * (NAME_SLICE))\n"
             "#define NAME_PWM_INTE NAME_PWM_REG(0xa8u - 0x14u * (NAME_SLICE))\n\n"
             "static unsigned NAME_next = 2u % NAME_LENGTH;\n\n"
             "static inline void NAME_init(void)\n{\n"
             "    NAME_PWM_REG(0x00u) = 0u; /* CSR: off, so CC and TOP latch at once */\n"
             "    NAME_PWM_REG(0x04u) = ((uint32_t)NAME_DIV_INT << 4) | NAME_DIV_FRAC; /* DIV */\n"
             "    NAME_PWM_REG(0x10u) = NAME_WRAP; /* TOP */\n"
             "    NAME_PWM_REG(0x08u) = 0u; /* CTR */\n");
        const std::string b0 = low ? " | ((uint32_t)" + Read(plan, n + "_LOW", "0") + " << 16)" : "";
        t += "    " + n + "_PWM_REG(0x0Cu) = (uint32_t)" + Read(plan, n, "0") + b0 + "; /* CC */\n";
        code(std::string("    NAME_PWM_REG(0x00u) = 1u") + (centre ? " | (1u << 1) | (1u << 2)" : "") +
             "; /* EN" + (centre ? ", PH_CORRECT, A_INV" : "") + " */\n");
        const std::string b1 = low ? " | ((uint32_t)" + Read(plan, n + "_LOW", "1u % " + n + "_LENGTH") + " << 16)" : "";
        t += "    " + n + "_PWM_REG(0x0Cu) = (uint32_t)" + Read(plan, n, "1u % " + n + "_LENGTH") + b1 +
             "; /* latched at the wrap: the second slot */\n";
        code("    NAME_next = 2u % NAME_LENGTH;\n"
             "    NAME_PWM_INTR = 1u << (NAME_SLICE);\n"
             "    NAME_PWM_INTE |= 1u << (NAME_SLICE);\n}\n\n"
             "static inline int NAME_update(void)\n{\n"
             "    const unsigned begun = (NAME_next + NAME_LENGTH - 1u) % NAME_LENGTH;\n"
             "    NAME_PWM_INTR = 1u << (NAME_SLICE);\n");
        const std::string bn = low ? " | ((uint32_t)" + Read(plan, n + "_LOW", n + "_next") + " << 16)" : "";
        t += "    " + n + "_PWM_REG(0x0Cu) = (uint32_t)" + Read(plan, n, n + "_next") + bn + ";\n";
        code("    NAME_next = NAME_next + 1u == NAME_LENGTH ? 0u : NAME_next + 1u;\n"
             "    return begun == 0u;\n}\n");
        break;
    }
    }
    t += "#endif /* " + n + "_WANT_INIT */\n";
    return t;
}

namespace {

int Define(const SlotTableLayout& layout, const std::string& suffix) {
    for (const auto& [name, value] : layout.defines) {
        if (name == suffix) return value;
    }
    return -1;
}

}  // namespace

std::string SlotTargetDefines(const SlotTableLayout& layout, const TargetTimer& timer) {
    const HeaderOptions& o = layout.options;
    std::string text = "\n/*\n";
    text += Named(o.centerAligned
                      ? (layout.valuesPerSlot == 2
                             ? " * STM32 advanced-control timer (TIM1/TIM8), PWM mode 1, centre-aligned,\n"
                               " * an update at every over- and underflow: each value of NAME is a\n"
                               " * TIMx_CCRx for one half of its slot, the pin high for CCRx ticks next\n"
                               " * to the underflow in the middle of the slot.\n"
                             : " * STM32 advanced-control timer (TIM1/TIM8), PWM mode 1, centre-aligned:\n"
                               " * NAME holds TIMx_CCRx, the pin high for 2 * CCRx ticks around the\n"
                               " * underflow in the middle of the slot (ARR and more: all of it).\n")
                      : " * STM32 advanced-control timer (TIM1/TIM8), PWM mode 1, edge-aligned\n"
                        " * up-counting: NAME holds TIMx_CCRx, the pin high for CCRx ticks from\n"
                        " * the slot's start (above ARR: all of it).\n",
                  o.name);
    if (o.dmaBurst) {
        text += Named(" * --dma-burst: NAME[i] holds the values of legs A, B and C side by side,\n"
                      " * unfolded already, for CCR1, CCR2 and CCR3 in one burst.\n",
                      o.name);
    }
    text += " */\n";
    text += RegisterDefines(timer, o.name);
    if (o.dmaBurst) text += "#define " + o.name + "_BURST 3  /* values an item: TIMx_DCR.DBL + 1 */\n";
    return text;
}

std::string SlotTargetInit(const SlotTableLayout& layout, const TargetTimer& timer) {
    const HeaderOptions& o = layout.options;
    const std::string& n = o.name;
    // The kinds by their layout: three rows or a phase offset are three
    // phases, a leg B offset the unipolar bridge, neither the bipolar one.
    const bool burst = o.dmaBurst;
    const bool rows = layout.legs > 1 && !burst;
    const bool threePhase = layout.legs > 1 || Define(layout, "PHASE_OFFSET") >= 0;
    const bool unipolar = Define(layout, "LEG_B_OFFSET") >= 0;
    const bool dead = Has(timer, "DTG");
    std::string t = "\n#ifdef " + n + "_WANT_INIT\n";
    auto code = [&](const std::string& text) { t += Named(text, n); };
    if (burst) {
        code("/*\n"
             " * NAME_init() sets the timer up as the table assumes and starts it,\n"
             " * with the update DMA request (UDE) and a burst of three (TIMx_DCR: DBA\n"
             " * CCR1, DBL 3): each update has the DMA channel write the next item's\n"
             " * three values through TIMx_DMAR into CCR1, CCR2 and CCR3. The DMA\n"
             " * channel is yours: circular, from NAME to &NAME_TIM->DMAR, 3 *\n"
             " * NAME_LENGTH transfers of the array's type, started before the\n"
             " * timer. Its first transfer, at the first update, is item 0, which\n"
             " * plays from the next update: the init plays the table's last two\n"
             " * items first, so the table runs in order from the start.\n");
    } else {
        code("/*\n"
             " * NAME_init() sets the timer up as the table assumes and starts it;\n"
             " * NAME_update(), called from the timer's update interrupt (TIM1_UP),\n"
             " * loads the values after the ones that have just begun, and returns 1\n"
             " * when those are the table's first: the period starts again.\n");
    }
    code(threePhase ? " * Legs A, B and C on CH1, CH2 and CH3, each with its complementary output.\n"
         : unipolar ? " * Legs A and B on CH1 and CH2, each with its complementary output.\n"
                    : " * Leg A on CH1, leg B, its complement, on CH2 in PWM mode 2 with the same\n"
                      " * value; each with its complementary output.\n");
    code(" * The device header (CMSIS: TIM_TypeDef, TIM1) comes before this one;\n"
         " * NAME_TIM is the timer (TIM1 unless defined). The pins' alternate\n"
         " * functions, the timer's clock (RCC), the NVIC and the handler remain yours.\n"
         " */\n"
         "#ifndef NAME_TIM\n#define NAME_TIM TIM1\n#endif\n\n");
    if (!burst) code("static unsigned NAME_next = 2u % NAME_LENGTH;\n\n");
    code("/* The compare values of item i of the table, every leg's. */\n"
         "static inline void NAME_load(unsigned i)\n{\n");
    if (burst) {
        code("    NAME_TIM->CCR1 = NAME[i][0];\n"
             "    NAME_TIM->CCR2 = NAME[i][1];\n"
             "    NAME_TIM->CCR3 = NAME[i][2];\n");
    } else if (rows) {
        code("    NAME_TIM->CCR1 = NAME[0][i];\n"
             "    NAME_TIM->CCR2 = NAME[1][i];\n"
             "    NAME_TIM->CCR3 = NAME[2][i];\n");
    } else if (threePhase) {
        code("    NAME_TIM->CCR1 = NAME[i];\n"
             "    NAME_TIM->CCR2 = NAME[(i + NAME_LENGTH - NAME_PHASE_OFFSET * NAME_VALUES_PER_SLOT) % NAME_LENGTH];\n"
             "    NAME_TIM->CCR3 = NAME[(i + NAME_LENGTH - 2u * NAME_PHASE_OFFSET * NAME_VALUES_PER_SLOT) % NAME_LENGTH];\n");
    } else if (unipolar) {
        code("    NAME_TIM->CCR1 = NAME[i];\n"
             "    NAME_TIM->CCR2 = NAME[(i + NAME_LENGTH - NAME_LEG_B_OFFSET * NAME_VALUES_PER_SLOT) % NAME_LENGTH];\n");
    } else {
        code("    NAME_TIM->CCR1 = NAME[i];\n"
             "    NAME_TIM->CCR2 = NAME[i];\n");
    }
    code("}\n\n"
         "static inline void NAME_init(void)\n{\n"
         "    NAME_TIM->CR1 = 0u; /* stopped while it is set up */\n"
         "    NAME_TIM->PSC = NAME_PSC;\n"
         "    NAME_TIM->ARR = NAME_ARR;\n"
         "    NAME_TIM->RCR = NAME_RCR; /* before the counter starts: updates at the overflow */\n");
    // OCxM = 110 (PWM mode 1) or 111 (mode 2), OCxPE: preload.
    const std::string ch2 = unipolar || threePhase ? "(6u << 12)" : "(7u << 12)";
    code("    NAME_TIM->CCMR1 = (6u << 4) | (1u << 3) | " + ch2 + " | (1u << 11); /* OC1M, OC1PE, OC2M, OC2PE */\n");
    if (threePhase) code("    NAME_TIM->CCMR2 = (6u << 4) | (1u << 3); /* OC3M, OC3PE */\n");
    code(std::string("    NAME_TIM->CCER = (1u << 0) | (1u << 2) | (1u << 4) | (1u << 6)") +
         (threePhase ? " | (1u << 8) | (1u << 10)" : "") + "; /* CCxE, CCxNE: active high */\n");
    code(std::string("    NAME_TIM->BDTR = (1u << 15)") + (dead ? " | NAME_DTG" : "") + "; /* MOE" +
         (dead ? ", the dead time" : "") + " */\n");
    code(burst ? "    NAME_load((NAME_LENGTH - 2u % NAME_LENGTH) % NAME_LENGTH);\n" : "    NAME_load(0u);\n");
    code(std::string("    NAME_TIM->CR1 = ") + (dead ? "(NAME_CKD << 8) | " : "") + "(1u << 7) | (NAME_CMS << 5); /* " +
         (dead ? "CKD, " : "") + "ARPE, CMS */\n");
    code("    NAME_TIM->EGR = 1u; /* UG: PSC, ARR, RCR and the CCRx take effect now */\n");
    if (o.centerAligned) {
        code("    NAME_TIM->CNT = NAME_ARR; /* the first slot counts down from ARR, as every slot */\n");
    }
    if (burst) {
        code("    NAME_TIM->SR = 0u;\n"
             "    NAME_load(NAME_LENGTH - 1u); /* preloaded for the second */\n"
             "    NAME_TIM->DCR = (2u << 8) | 13u; /* DBL: 3 transfers; DBA: CCR1, 0x34 / 4 */\n"
             "    NAME_TIM->DIER = 1u << 8; /* UDE */\n"
             "    NAME_TIM->CR1 |= 1u; /* CEN */\n}\n");
        t += "#endif /* " + n + "_WANT_INIT */\n";
        return t;
    }
    code("    NAME_TIM->SR = 0u;\n"
         "    NAME_load(1u % NAME_LENGTH); /* preloaded for the second */\n"
         "    NAME_next = 2u % NAME_LENGTH;\n"
         "    NAME_TIM->DIER = 1u << 0; /* UIE */\n"
         "    NAME_TIM->CR1 |= 1u; /* CEN */\n}\n\n"
         "static inline int NAME_update(void)\n{\n"
         "    const unsigned begun = (NAME_next + NAME_LENGTH - 1u) % NAME_LENGTH;\n"
         "    NAME_TIM->SR = ~1u; /* UIF */\n"
         "    NAME_load(NAME_next);\n"
         "    NAME_next = NAME_next + 1u == NAME_LENGTH ? 0u : NAME_next + 1u;\n"
         "    return begun == 0u;\n}\n");
    t += "#endif /* " + n + "_WANT_INIT */\n";
    return t;
}

}  // namespace tesmora
