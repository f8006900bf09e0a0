"""Runs the init() and update() of tesmora-tables' target headers on
emulated CPUs and plays the register writes back into pin waveforms.

Cortex-M3 (STM32 TIM1) and Cortex-M0+ (RP2040 PWM slice) run under unicorn,
every store to the peripherals going through a register model written here
from RM0008 and the RP2040 datasheet; the ATmega328P runs under simavr, whose
Timer1 writes (with their CPU cycles) a small harness logs, and a Timer1
model written here from the ATmega328P datasheet plays them. The timer
models call update() where the hardware raises its interrupt. Every slot's
pulse, and with a dead time every gap between the two pins of the leg, is
compared with the design: the counts the generic header asks for (no
--target) and the dead time asked for.

Usage: /usr/bin/python3 emulated_timers.py TESMORA_TABLES SOURCE_DIR WORK_DIR
"""
import csv
import math
import os
import re
import subprocess
import sys

from unicorn import UC_ARCH_ARM, UC_HOOK_MEM_WRITE, UC_MODE_MCLASS, UC_MODE_THUMB, Uc
from unicorn.arm_const import UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_SP

PROGRAM, SOURCE, WORK = sys.argv[1:4]
FLASH, RAM, PERIPHERALS = 0x08000000, 0x20000000, 0x40000000


def run(*command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, cwd=WORK, **kwargs)
    if done.returncode != 0:
        sys.exit("emulated-timers: FAILED: %s\n%s%s" % (" ".join(command), done.stdout, done.stderr))
    return done


def table(text, name):
    body = re.search(r"\b%s\[SPWMTABLE_LENGTH\] = \{([^}]*)\}" % name, text)
    return [int(item, 0) for item in body.group(1).replace("\n", " ").split(",")] if body else None


def header(path, options, values):
    run(PROGRAM, "--no-files", "--dec", "--header", path, *options, "--", *values.split())
    return open(os.path.join(WORK, path)).read()


def design_counts(options, values, bridge=None):
    """The counts and TOP the design asks for: the generic header of the same
    timer; for a bridge, legs A's and B's on-times from its CSV."""
    keep, k = [], 0
    while k < len(options):
        if options[k] in ("--timer-clock", "--prescaler"):
            keep += options[k:k + 2]
            k += 1
        elif options[k] == "--center-aligned":
            keep.append(options[k])
        k += 1
    if bridge:
        keep += ["--modulation", bridge, "--csv", "asked.csv"]
    text = header("asked.h", keep, values)
    top = int(re.search(r"#define SPWMTABLE_TOP (\d+)", text).group(1))
    if not bridge:
        return table(text, "SPWMTABLE"), None, top
    rows = list(csv.DictReader(open(os.path.join(WORK, "asked.csv"), newline="")))
    return [int(r["a_on_counts"]) for r in rows], [int(r["b_on_counts"]) for r in rows], top


# --- Cortex-M under unicorn -------------------------------------------------

class Cortex:
    """One compiled program: run_init() and run_update() called as functions;
    every store to the peripherals goes to model.write(offset, value)."""

    def __init__(self, cpu, source, model, base, defines=()):
        elf = os.path.join(WORK, "arm.elf")
        with open(os.path.join(WORK, "arm.ld"), "w") as script:
            script.write("SECTIONS { . = 0x08000000; .all : { *(.text*) *(.rodata*) *(.data*) *(.bss*) *(COMMON) } }\n")
        run("arm-none-eabi-gcc", "-mcpu=" + cpu, "-mthumb", "-ffreestanding", "-nostdlib", "-Os", "-std=c99",
            "-Wall", "-Wextra", "-Werror", "-I" + WORK, "-I" + SOURCE, *defines, "-T", "arm.ld", source, "-lgcc", "-o", elf)
        run("arm-none-eabi-objcopy", "-O", "binary", elf, os.path.join(WORK, "arm.bin"))
        symbols = {}
        for line in run("arm-none-eabi-nm", elf).stdout.splitlines():
            address, _, name = line.split()
            symbols[name] = int(address, 16)
        self.init, self.update, self.stop = symbols["run_init"], symbols["run_update"], symbols["stop"]
        self.uc = Uc(UC_ARCH_ARM, UC_MODE_THUMB | UC_MODE_MCLASS)
        self.uc.mem_map(FLASH, 0x100000)
        self.uc.mem_map(RAM, 0x10000)
        self.uc.mem_map(PERIPHERALS, 0x100000)
        self.uc.mem_write(FLASH, open(os.path.join(WORK, "arm.bin"), "rb").read())
        self.last = None
        self.model, self.base = model, base
        self.uc.hook_add(UC_HOOK_MEM_WRITE, self.stored, begin=PERIPHERALS, end=PERIPHERALS + 0xFFFFF)

    def stored(self, uc, access, address, size, value, data):
        # This unicorn may report one store twice: drop an exact repeat.
        store = (uc.reg_read(UC_ARM_REG_PC), address, value)
        if store == self.last:
            return
        self.last = store
        self.model.write(address - self.base, value & 0xFFFFFFFF)

    def call(self, function):
        self.last = None
        self.uc.reg_write(UC_ARM_REG_SP, RAM + 0x10000)
        self.uc.reg_write(UC_ARM_REG_LR, self.stop | 1)
        self.uc.emu_start(function | 1, self.stop, count=100000)
        if self.uc.reg_read(UC_ARM_REG_PC) != self.stop:
            sys.exit("emulated-timers: FAILED: the function at 0x%x did not return" % function)


ARM_DRIVER = """#include <stdint.h>
#ifdef DEVICE_HEADER
#include DEVICE_HEADER
#endif
#define SPWMTABLE_WANT_INIT
#include "t.h"
void run_init(void);
int run_update(void);
void stop(void);
void run_init(void) { SPWMTABLE_init(); }
int run_update(void) { return SPWMTABLE_update(); }
void stop(void) { for (;;) {} }
"""


def stm32_dead_clocks(dtg, ckd):
    """RM0008, TIMx_BDTR.DTG[7:0], in tCK_INT: tDTS = (1, 2, 4)[CKD] clocks."""
    dts = 1 << ckd
    if dtg >> 7 == 0:
        return (dtg & 0x7F) * dts
    if dtg >> 6 == 0b10:
        return (64 + (dtg & 0x3F)) * 2 * dts
    if dtg >> 5 == 0b110:
        return (32 + (dtg & 0x1F)) * 8 * dts
    return (32 + (dtg & 0x1F)) * 16 * dts


class Tim1:
    """RM0008 advanced-control timer, channel 1: preload registers copied to
    their shadows at each update event (UG, or the counter's over- and
    underflows thinned by the repetition counter)."""

    def __init__(self):
        self.reg = {}
        self.shadow = {"PSC": 0, "ARR": 0, "RCR": 0, "CCR1": 0}
        self.cnt, self.up, self.rep = 0, True, 0

    OFFSETS = {0x00: "CR1", 0x0C: "DIER", 0x10: "SR", 0x14: "EGR", 0x18: "CCMR1", 0x20: "CCER",
               0x24: "CNT", 0x28: "PSC", 0x2C: "ARR", 0x30: "RCR", 0x34: "CCR1", 0x44: "BDTR"}

    def write(self, offset, value):
        name = self.OFFSETS.get(offset)
        if name is None:
            raise AssertionError("TIM1: a write to offset 0x%x, which this test does not expect" % offset)
        self.reg[name] = value
        if name == "EGR" and value & 1:
            self.event()
            self.cnt, self.up = 0, True
        elif name == "CNT":
            self.cnt = value
        elif name == "ARR" and not self.reg.get("CR1", 0) >> 7 & 1:
            self.shadow["ARR"] = value
        elif name == "CCR1" and not self.reg.get("CCMR1", 0) >> 3 & 1:
            self.shadow["CCR1"] = value

    def event(self):
        for name in self.shadow:
            self.shadow[name] = self.reg.get(name, 0)
        self.rep = self.shadow["RCR"]

    def play(self, cpu, slots):
        """The OC1REF level of every tick, the ticks where slots start, the tick in clocks."""
        cr1, levels, starts = self.reg["CR1"], [], [0]
        assert cr1 & 1, "TIM1: CEN is not set after the init"
        assert self.reg["CCMR1"] >> 4 & 7 == 6, "TIM1: OC1M is not PWM mode 1"
        centre = cr1 >> 5 & 3
        while len(starts) <= slots:
            arr, ccr = self.shadow["ARR"], self.shadow["CCR1"]
            if centre:
                # The direction changes at ARR and 0; the level: counting up,
                # active while CNT < CCR1, counting down while CNT <= CCR1.
                up = self.cnt == 0 or (self.up and self.cnt != arr)
                levels.append(self.cnt < ccr if up else self.cnt <= ccr)
                self.cnt += 1 if up else -1
                self.up = up
                flow = self.cnt in (0, arr)
            else:
                levels.append(self.cnt < ccr)
                self.cnt = 0 if self.cnt >= arr else self.cnt + 1
                flow = self.cnt == 0
            if flow:
                if self.rep == 0:
                    self.event()
                    starts.append(len(levels))
                    if self.reg.get("DIER", 0) & 1:
                        cpu.call(cpu.update)
                else:
                    self.rep -= 1
        return levels, starts, self.shadow["PSC"] + 1


class PwmSlice:
    """RP2040 PWM slice 0: CC and TOP latched at the wrap while it runs,
    at once while EN is clear; the output high while the counter is below CC,
    inverted by A_INV and B_INV."""

    def __init__(self):
        self.reg = {"CSR": 0, "DIV": 1 << 4, "CC": 0, "TOP": 0xFFFF, "INTE": 0, "INTR": 0}
        self.latched = {"CC": 0, "TOP": 0xFFFF}
        self.ctr, self.up, self.accumulator = 0, True, 0

    OFFSETS = {0x00: "CSR", 0x04: "DIV", 0x08: "CTR", 0x0C: "CC", 0x10: "TOP", 0xA4: "INTR", 0xA8: "INTE"}

    def write(self, offset, value):
        name = self.OFFSETS.get(offset)
        if name is None:
            raise AssertionError("PWM: a write to offset 0x%x, which this test does not expect" % offset)
        if name == "INTR":
            self.reg["INTR"] &= ~value
            return
        self.reg[name] = value
        if name == "CTR":
            self.ctr = value & 0xFFFF
        if name in self.latched and not self.reg["CSR"] & 1:
            self.latched[name] = value

    def play(self, cpu, slots):
        """The levels of A and B in every tick, the slots' starts, each tick in clocks."""
        csr = self.reg["CSR"]
        assert csr & 1, "PWM: EN is not set after the init"
        phase = csr >> 1 & 1
        div_int, div_frac = self.reg["DIV"] >> 4 & 0xFF, self.reg["DIV"] & 0xF
        a, b, clocks, starts = [], [], [], [0]
        while len(starts) <= slots:
            cc, top = self.latched["CC"], self.latched["TOP"]
            a.append((self.ctr < (cc & 0xFFFF)) != bool(csr >> 2 & 1))
            b.append((self.ctr < (cc >> 16)) != bool(csr >> 3 & 1))
            # The fractional divider: DIV_INT clocks a tick, one more each
            # time the sixteenths add up to 16.
            self.accumulator += div_frac
            clocks.append(div_int + (self.accumulator >= 16))
            self.accumulator %= 16
            wrap = False
            if phase:
                # Up to TOP, down to 0; the wrap on the 0 to 0 transition.
                if self.up:
                    self.up = self.ctr != top
                    self.ctr += 1 if self.up else 0
                elif self.ctr == 0:
                    self.up, wrap = True, True
                else:
                    self.ctr -= 1
            else:
                wrap = self.ctr >= top
                self.ctr = 0 if wrap else self.ctr + 1
            if wrap:
                self.latched = {"CC": self.reg["CC"], "TOP": self.reg["TOP"]}
                starts.append(len(a))
                self.reg["INTR"] |= 1
                if self.reg["INTE"] & 1:
                    cpu.call(cpu.update)
                    assert not self.reg["INTR"] & 1, "PWM: update() left the wrap flag set"
        return a, b, starts, clocks


# --- ATmega328P under simavr -------------------------------------------------

class Timer1:
    """ATmega328P Timer1 from its writes: 16-bit registers through TEMP (the
    high byte first); OCR1x written at once in normal mode, double buffered
    in the PWM modes (updated at TOP in fast PWM, at BOTTOM in mode 8); a
    timer clock every prescaler cycles of the free-running prescaler; a
    compare match sets its flag at the next timer clock, and a write to
    TCNT1 blocks a match in the next timer clock (when blocks is True)."""

    ADDRESSES = {0x36: "TIFR1", 0x6F: "TIMSK1", 0x80: "TCCR1A", 0x81: "TCCR1B", 0x82: "TCCR1C",
                 0x84: "TCNT1", 0x86: "ICR1", 0x88: "OCR1A", 0x8A: "OCR1B"}

    def __init__(self, blocks):
        self.reg = {name: 0 for name in self.ADDRESSES.values()}
        self.buffer = {"OCR1A": 0, "OCR1B": 0}
        self.temp, self.flags, self.blocked, self.blocks = 0, 0, False, blocks
        self.up = True

    def wgm(self):
        return (self.reg["TCCR1B"] >> 3 & 3) << 2 | (self.reg["TCCR1A"] & 3)

    def write(self, address, value):
        if address in (0x85, 0x87, 0x89, 0x8B):
            self.temp = value
            return
        name = self.ADDRESSES[address]
        if address in (0x84, 0x86, 0x88, 0x8A):
            value |= self.temp << 8
        if name == "TIFR1":
            self.flags &= ~value
        elif name in self.buffer:
            self.buffer[name] = value
            if self.wgm() == 0:
                self.reg[name] = value
        else:
            self.reg[name] = value
            if name == "TCNT1":
                self.blocked, self.up = self.blocks, True

    def clock(self):
        """One timer clock: a match of the value before it, then the count;
        returns whether the counter left TOP or reached BOTTOM."""
        mode, tcnt, top = self.wgm(), self.reg["TCNT1"], self.reg["ICR1"]
        if tcnt == self.reg["OCR1B"] and not self.blocked:
            self.flags |= 1 << 2  # OCF1B
        self.blocked = False
        if mode == 14:
            wrapped = tcnt >= top
            self.reg["TCNT1"] = 0 if wrapped else tcnt + 1
            if wrapped:
                self.reg["OCR1A"], self.reg["OCR1B"] = self.buffer["OCR1A"], self.buffer["OCR1B"]
                self.flags |= 1  # TOV1 at TOP
            return wrapped
        assert mode == 8, "Timer1: WGM %d is not a mode of these headers" % mode
        self.up = tcnt == 0 or (self.up and tcnt != top)
        self.reg["TCNT1"] = tcnt + (1 if self.up else -1)
        if self.reg["TCNT1"] == 0:
            self.reg["OCR1A"], self.reg["OCR1B"] = self.buffer["OCR1A"], self.buffer["OCR1B"]
            self.flags |= 1  # TOV1 at BOTTOM
            return True
        return False

    def play(self, writes, batches, slots, phase=0):
        """The counter's value, direction and compare values in every tick."""
        prescaler = {1: 1, 2: 8, 3: 64, 4: 256, 5: 1024}
        pending = list(writes)
        while pending and not (pending[0][1] == 0x81 and pending[0][2] & 7):
            self.write(pending[0][1], pending.pop(0)[2])
        start, every = pending[0][0], prescaler[pending[0][2] & 7]
        self.write(pending[0][1], pending.pop(0)[2])
        ticks, starts = [], [0]
        # The prescaler runs from reset; where its count stands is the phase.
        cycle = ((start - phase) // every + 1) * every + phase
        while len(starts) <= slots:
            while pending and pending[0][0] < cycle:
                self.write(pending[0][1], pending.pop(0)[2])
            # A tick counts as the way the counter goes on from it: BOTTOM up,
            # TOP down (so OCR1x = BOTTOM is never on, as the datasheet says).
            tcnt = self.reg["TCNT1"]
            up = tcnt == 0 or (self.up and tcnt != self.reg["ICR1"])
            ticks.append((tcnt, up, self.reg["OCR1A"], self.reg["OCR1B"]))
            if self.clock():
                starts.append(len(ticks))
            cycle += every
            for flag, enable in ((0, 0), (2, 2)):
                if self.flags >> flag & 1 and self.reg["TIMSK1"] >> enable & 1 and not pending:
                    self.flags &= ~(1 << flag)
                    for _, address, value in batches[0]:
                        self.write(address, value)
                    batches = batches[1:]
        return ticks, starts


def avr_levels(ticks, centre, tccr1a):
    """OC1A and OC1B in each tick by their compare output modes (COM1x1:0 = 10
    non-inverting, 11 inverting, 00 disconnected, never on)."""
    pins = ([], [])
    for value, up, ocr1a, ocr1b in ticks:
        for pin, ocr, com in ((0, ocr1a, tccr1a >> 6 & 3), (1, ocr1b, tccr1a >> 4 & 3)):
            if centre:
                # Non-inverting: cleared on the match counting up, set on the match counting down.
                on = value < ocr if up else value <= ocr
            else:
                # Fast PWM, non-inverting: set at BOTTOM, cleared after the match tick.
                on = value <= ocr
            assert com in (0, 2, 3), "Timer1: COM1x = 01 is not a PWM output"
            pins[pin].append(com != 0 and on != (com == 3))
    return pins


AVR_DRIVER = """#include <avr/io.h>
#include <avr/interrupt.h>
#include <avr/sleep.h>
#define SPWMTABLE_WANT_INIT
#include "t.h"
int main(void)
{
    SPWMTABLE_init();
    for (unsigned k = 0; k < UPDATES; ++k) {
        GPIOR0 = 1; /* an interrupt's update() begins */
        SPWMTABLE_update();
    }
    cli();
    sleep_cpu();
    return 0;
}
"""


def run_avr(slots):
    """The init's writes with their cycles, and each update()'s writes."""
    with open(os.path.join(WORK, "avr.c"), "w") as driver:
        driver.write(AVR_DRIVER)
    run("avr-gcc", "-mmcu=atmega328p", "-std=c99", "-Os", "-Wall", "-Wextra", "-Werror", "-I" + WORK,
        "-DUPDATES=%d" % (slots + 4), "avr.c", "-o", "avr.elf")
    log = run(os.path.join(WORK, "avr_timer1_log"), "avr.elf", "200000000").stdout
    writes = []
    for line in log.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[0].isdigit():
            writes.append((int(fields[0]), int(fields[1], 16), int(fields[2])))
    batches, current = [], None
    for write in writes:
        if write[1] == 0x3E:
            current = []
            batches.append(current)
        elif current is not None:
            current.append(write)
    init = writes[: next(k for k, w in enumerate(writes) if w[1] == 0x3E)]
    return init, batches


# --- The comparison ----------------------------------------------------------

def on_runs(levels, clocks):
    """The runs of a pin's ticks that are on, as (first tick, ticks, start clock, clocks)."""
    runs, at, start = [], 0, None
    for k, level in enumerate(levels):
        if level and start is None:
            start = (k, at)
        if not level and start is not None:
            runs.append((start[0], k - start[0], start[1], at - start[1]))
            start = None
        at += clocks[k]
    if start is not None:
        runs.append((start[0], len(levels) - start[0], start[1], at - start[1]))
    return runs


def shortest_gap(high, low, clocks):
    """The fewest clocks from a tick where one pin is on to one where the
    other is, over the whole run (None: no such pair)."""
    shortest, last, at = None, None, 0
    for k in range(len(high)):
        if high[k] and low[k]:
            return 0
        side = "high" if high[k] else "low" if low[k] else None
        if side:
            if last and last[0] != side:
                gap = at - last[1]
                shortest = gap if shortest is None else min(shortest, gap)
            last = (side, at + clocks[k])
        at += clocks[k]
    return shortest


class Check:
    def __init__(self):
        self.designs, self.pulses = {}, {}

    def slots(self, name, target, high, starts, expected, centre, top):
        """Every slot: its length (TOP ticks, or 2 * TOP counting up and down),
        its pulse's ticks and where the pulse sits."""
        for slot in range(len(starts) - 1):
            first, end = starts[slot], starts[slot + 1]
            if end - first != (2 * top if centre else top):
                sys.exit("emulated-timers: FAILED: %s slot %d is %d ticks, the design's TOP %d"
                         % (name, slot, end - first, top))
            on = [k - first for k in range(first, end) if high[k]]
            want = expected[slot % len(expected)]
            if want == 0:
                place = []
            elif centre:
                place = list(range((end - first - want) // 2, (end - first + want) // 2))
            else:
                place = list(range(want))
            if on != place:
                sys.exit("emulated-timers: FAILED: %s slot %d: on in ticks %s..%s (%d), the design asks %d%s"
                         % (name, slot, on[:1], on[-1:], len(on), want, " centred" if centre else ""))
        self.designs.setdefault(target, set()).add(name.split(", prescaler phase")[0].replace(" leg B", ""))
        self.pulses[target] = self.pulses.get(target, 0) + len(starts) - 1

    def second_pin(self, name, target, high, low, starts, bridge, legb, centre, top, dead_us):
        """A bridge's second pin: leg B's own pulses (unipolar), or leg A's
        complement (bipolar), exact without a dead time."""
        if bridge == "unipolar":
            self.slots(name + " leg B", target, low, starts, [2 * c if centre else c for c in legb], centre, top)
        elif bridge == "bipolar" and not dead_us:
            first, end = starts[0], starts[-1]
            if any(high[k] == low[k] for k in range(first, end)):
                sys.exit("emulated-timers: FAILED: %s: the second pin is not the first's complement" % name)

    def gap(self, name, high, low, clocks, dead_clocks):
        gap = shortest_gap(high, low, clocks)
        if (gap is None and any(high) and any(low)) or (gap is not None and gap < dead_clocks):
            sys.exit("emulated-timers: FAILED: %s: the shortest gap is %s clocks, the dead time %d"
                     % (name, gap, dead_clocks))


def expected_centre_ticks(counts, top, dead_ticks):
    """Two ticks a count, and no more than the dead time leaves of the slot."""
    return [2 * max(0, min(c, top - dead_ticks)) for c in counts]


def stm32(check, name, options, values, dead_us=0):
    header("t.h", ["--target", "stm32"] + options, values)
    counts, _, top = design_counts(options, values)
    with open(os.path.join(WORK, "drive.c"), "w") as driver:
        driver.write(ARM_DRIVER)
    timer = Tim1()
    cpu = Cortex("cortex-m3", os.path.join(WORK, "drive.c"), timer, 0x40012C00,
                 ['-DDEVICE_HEADER="stm32_device.h"'])
    cpu.call(cpu.init)
    slots = 2 * len(counts) + 3
    ref, starts, tick = timer.play(cpu, slots)
    centre = "--center-aligned" in options
    want = [2 * min(c, top) if centre else min(c, top) for c in counts]
    check.slots(name, "stm32", ref, starts, want, centre, top)
    if dead_us:
        # OC1 and OC1N: each rising edge of OC1REF, and of its complement,
        # delayed by the dead time; a pulse no longer than it is lost.
        bdtr, ckd = timer.reg["BDTR"], timer.reg["CR1"] >> 8 & 3
        assert bdtr >> 15 & 1 and timer.reg["CCER"] & 0b101 == 0b101, "TIM1: MOE, CC1E and CC1NE"
        delay = stm32_dead_clocks(bdtr & 0xFF, ckd)
        clock_hz = float(options[options.index("--timer-clock") + 1])
        assert delay >= dead_us * 1e-6 * clock_hz * (1 - 1e-9), "DTG makes less than asked"
        high = [False] * len(ref)
        low = [False] * len(ref)
        for levels, out in ((ref, high), ([not x for x in ref], low)):
            for first, n, _, _ in on_runs(levels, [tick] * len(ref)):
                lost = math.ceil(delay / tick)
                for k in range(first + lost, first + n):
                    out[k] = True
        check.gap(name, high, low, [tick] * len(ref), math.ceil(dead_us * 1e-6 * clock_hz - 1e-6))


def rp2040(check, name, options, values, dead_us=0, bridge=None):
    header("t.h", ["--target", "rp2040"] + options + (["--modulation", bridge] if bridge else []), values)
    counts, legb, top = design_counts(options, values, bridge)
    with open(os.path.join(WORK, "drive.c"), "w") as driver:
        driver.write(ARM_DRIVER)
    pwm = PwmSlice()
    cpu = Cortex("cortex-m0plus", os.path.join(WORK, "drive.c"), pwm, 0x40050000)
    cpu.call(cpu.init)
    a, b, starts, clocks = pwm.play(cpu, 2 * len(counts) + 3)
    centre = "--center-aligned" in options
    clock_hz = float(options[options.index("--timer-clock") + 1])
    dead_clocks = math.ceil(dead_us * 1e-6 * clock_hz - 1e-6)
    dead_ticks = 0
    if dead_us:
        check.gap(name, a, b, clocks, dead_clocks)
        # The fewest ticks in a row that last the dead time wherever they fall
        # (the divider's pattern repeats every 16 ticks).
        while dead_ticks < len(clocks) and min(
                sum(clocks[k:k + dead_ticks]) for k in range(256)) < dead_clocks:
            dead_ticks += 1
    want = expected_centre_ticks(counts, top, dead_ticks) if centre else [min(c, top) for c in counts]
    check.slots(name, "rp2040", a, starts, want, centre, top)
    check.second_pin(name, "rp2040", a, b, starts, bridge, legb, centre, top, dead_us)


def avr(check, name, options, values, dead_us=0, blocks=True, bridge=None):
    header("t.h", ["--target", "avr"] + options + (["--modulation", bridge] if bridge else []), values)
    counts, legb, top = design_counts(options, values, bridge)
    prescaler = float(options[options.index("--prescaler") + 1]) if "--prescaler" in options else 1
    slots = 2 * len(counts) + 3
    init, batches = run_avr(slots)
    for phase in range(0, int(prescaler), max(1, int(prescaler) // 8)):
        timer = Timer1(blocks)
        played = timer.play(init, batches, slots, phase)
        avr_phase(check, "%s, prescaler phase %d" % (name, phase), options, (counts, legb, bridge), top, dead_us,
                  played, timer.reg["TCCR1A"])


def avr_phase(check, name, options, design, top, dead_us, played, tccr1a):
    counts, legb, bridge = design
    ticks, starts = played
    centre = "--center-aligned" in options
    high, low = avr_levels(ticks, centre, tccr1a)
    prescaler = float(options[options.index("--prescaler") + 1]) if "--prescaler" in options else 1
    clock_hz = float(options[options.index("--timer-clock") + 1])
    dead_ticks = math.ceil(dead_us * 1e-6 * clock_hz / prescaler - 1e-6)
    if dead_us:
        check.gap(name, high, low, [1] * len(high), dead_ticks)
    if centre:
        want = expected_centre_ticks(counts, top, dead_ticks)
    else:
        # Fast PWM cannot make 0: OCR1A = 0 is a spike of one tick, as the header says.
        want = [max(1, min(c, top)) for c in counts]
    check.slots(name, "avr", high, starts, want, centre, top)
    check.second_pin(name, "avr", high, low, starts, bridge, legb, centre, top, dead_us)


def main():
    run("gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-O2", os.path.join(SOURCE, "avr_timer1_log.c"),
        "-o", os.path.join(WORK, "avr_timer1_log"), "-lsimavr")
    check = Check()
    clock = ["--timer-clock", "8e6"]
    # STM32 TIM1: edge and centre, 0 % and 100 % slots, the DTG dead time,
    # and the largest slot that fits: ARR 65534, a full pulse's CCR 65535.
    stm32(check, "stm32 edge", clock, "50 40 300 220")
    stm32(check, "stm32 edge 0 %", clock, "50 20 300 0")
    stm32(check, "stm32 centre 100 % dead", clock + ["--center-aligned", "--dead-time", "1"], "50 12 300 330", 1)
    stm32(check, "stm32 centre prescaler", clock + ["--prescaler", "3", "--center-aligned"], "50 20 300 220")
    stm32(check, "stm32 ARR 65534", ["--timer-clock", "39321000"], "50 6 300 220")
    # RP2040 slice: edge and phase-correct, fractional dividers, the low
    # table's dead time next to 100 % slots, and the largest slot that
    # fits: TOP 65534, a full pulse's CC 65535.
    rp2040(check, "rp2040 edge fractional", ["--timer-clock", "16e6", "--prescaler", "2.5625"], "50 40 300 220")
    rp2040(check, "rp2040 phase 100 % dead", clock + ["--center-aligned", "--dead-time", "0.5"],
           "50 12 300 330", 0.5)
    rp2040(check, "rp2040 phase fractional dead", ["--timer-clock", "16e6", "--prescaler", "2.5",
                                                   "--center-aligned", "--dead-time", "0.4"], "50 20 300 220", 0.4)
    rp2040(check, "rp2040 phase 0 %", clock + ["--center-aligned", "--dead-time", "1"], "50 20 300 0", 1)
    rp2040(check, "rp2040 TOP 65534", ["--timer-clock", "39321000"], "50 6 300 220")
    # The bridges on its A and B.
    rp2040(check, "rp2040 bipolar edge", clock, "50 20 300 220", bridge="bipolar")
    rp2040(check, "rp2040 bipolar phase 100 % dead", clock + ["--center-aligned", "--dead-time", "0.5"],
           "50 12 300 330", 0.5, bridge="bipolar")
    rp2040(check, "rp2040 unipolar edge", clock, "50 20 300 220", bridge="unipolar")
    rp2040(check, "rp2040 unipolar phase", clock + ["--center-aligned"], "50 21 300 250", bridge="unipolar")
    # ATmega328P Timer1: fast PWM and mode 8, the start with prescaler 64
    # whether or not the write to TCNT1 blocks the first match, the low
    # table's dead time next to 100 % slots, and ICR1 65535.
    avr(check, "avr fast", ["--timer-clock", "16e6", "--prescaler", "8"], "50 40 300 220")
    for blocks in (True, False):
        avr(check, "avr fast prescaler 64 (TCNT1 write blocks: %s)" % blocks,
            ["--timer-clock", "16e6", "--prescaler", "64"], "50 20 300 220", blocks=blocks)
    avr(check, "avr mode 8 100 % dead", ["--timer-clock", "16e6", "--prescaler", "8", "--center-aligned",
                                         "--dead-time", "1"], "50 6 300 330", 1)
    avr(check, "avr mode 8 dead", ["--timer-clock", "16e6", "--prescaler", "8", "--center-aligned",
                                   "--dead-time", "1"], "60 21 300 299", 1)
    avr(check, "avr mode 8 0 %", ["--timer-clock", "16e6", "--prescaler", "64", "--center-aligned"], "50 20 300 0")
    avr(check, "avr ICR1 65535", ["--timer-clock", "39321600"], "50 6 300 220")
    # The bridges on OC1A and OC1B.
    mode8 = ["--timer-clock", "16e6", "--prescaler", "8", "--center-aligned"]
    avr(check, "avr bipolar", mode8, "50 20 300 220", bridge="bipolar")
    avr(check, "avr bipolar 100 % dead", mode8 + ["--dead-time", "1"], "50 6 300 330", 1, bridge="bipolar")
    avr(check, "avr unipolar", mode8, "50 21 300 250", bridge="unipolar")
    # Tables in flash however the qualifier says so: read through pgm_read_*.
    avr(check, "avr progmem attribute", ["--timer-clock", "16e6", "--prescaler", "8", "--qualifier",
                                         "static const __attribute__((progmem))"], "50 40 300 220")
    avr(check, "avr bipolar progmem section", mode8 + ["--dead-time", "1", "--qualifier",
                                                       "static const __attribute__((section(\".progmem.data\")))"],
        "50 20 300 220", 1, bridge="bipolar")
    # One count more and a register cannot hold it: refused, with the
    # prescaler that makes it fit.
    for target, clock_hz, said in (
            ("stm32", "39321600", "a pulse of 65536 counts needs CCR = 65536, which does not fit in its 16 bits"),
            ("rp2040", "39321600", "a pulse of 65536 counts needs CC = 65536, which does not fit in its 16 bits"),
            ("avr", "39322200", "ICR1 = 65536 does not fit in its 16 bits")):
        done = subprocess.run([PROGRAM, "--no-files", "--header", "refused.h", "--target", target,
                               "--timer-clock", clock_hz, "50", "6", "300", "220"],
                              capture_output=True, text=True, cwd=WORK)
        if done.returncode != 2 or said not in done.stderr:
            sys.exit("emulated-timers: FAILED: --target %s --timer-clock %s was not refused for width: %s"
                     % (target, clock_hz, done.stderr))
    print("emulated-timers: " + ", ".join("%s %d designs, %d slots" % (t, len(check.designs[t]), check.pulses[t])
                                          for t in sorted(check.designs)) + ", every pulse and gap as designed")


main()
