/* Runs an ATmega328P ELF under simavr and prints every write to Timer1's
 * registers (and to GPIOR0, the program's own marks) with the CPU cycle it
 * happened in: "cycle address value", one a line. The pins are not used:
 * the caller rebuilds them from these writes by the datasheet's rules. */
#include <stdio.h>
#include <stdlib.h>

#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_io.h>

static avr_t *avr;

/* simavr raises the register's IRQ on reads too: keep the stores, by the
 * opcode at the PC (LD/ST, LDS/STS, LDD/STD: bit 9 set for a store; IN/OUT:
 * bit 11). */
static int storing(void)
{
    const unsigned op = avr->flash[avr->pc] | avr->flash[avr->pc + 1] << 8;
    return (op & 0xF000) == 0xB000 ? (op & 0x0800) != 0 : (op & 0x0200) != 0;
}

static void logged(struct avr_irq_t *irq, uint32_t value, void *param)
{
    (void)irq;
    if (!storing()) return;
    printf("%llu 0x%02x %u\n", (unsigned long long)avr->cycle, (unsigned)(uintptr_t)param, value & 0xffu);
}

int main(int argc, char **argv)
{
    /* TIFR1, GPIOR0, TIMSK1, TCCR1A/B/C, TCNT1, ICR1, OCR1A, OCR1B (L, H) */
    static const unsigned addresses[] = {0x36, 0x3e, 0x6f, 0x80, 0x81, 0x82, 0x84, 0x85,
                                         0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b};
    static elf_firmware_t firmware;
    if (argc != 3 || elf_read_firmware(argv[1], &firmware) != 0) {
        fprintf(stderr, "usage: avr_timer1_log FILE.elf MAX_CYCLES\n");
        return 2;
    }
    avr = avr_make_mcu_by_name("atmega328p");
    if (!avr) return 2;
    avr_init(avr);
    avr->frequency = 16000000;
    avr_load_firmware(avr, &firmware);
    for (size_t i = 0; i < sizeof addresses / sizeof addresses[0]; ++i) {
        avr_irq_register_notify(avr_iomem_getirq(avr, addresses[i], NULL, AVR_IOMEM_IRQ_ALL), logged,
                                (void *)(uintptr_t)addresses[i]);
    }
    const avr_cycle_count_t limit = strtoull(argv[2], NULL, 10);
    int state = cpu_Running;
    while (state != cpu_Done && state != cpu_Crashed && avr->cycle < limit) state = avr_run(avr);
    if (state != cpu_Done) {
        fprintf(stderr, "avr_timer1_log: the program did not end (state %d at cycle %llu)\n", state,
                (unsigned long long)avr->cycle);
        return 1;
    }
    return 0;
}
