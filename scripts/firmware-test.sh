#!/bin/sh
# Makes headers with tesmora-tables --header and compiles them with the tool
# chains firmware is built with: host gcc and clang as C99 and C++17 (where a
# program also checks every value), arm-none-eabi-gcc for a Cortex-M3,
# avr-gcc for an ATmega328P with PROGMEM, and sdcc for the 8051 with __code.
# Warnings are errors everywhere. Quiet on success but for one summary line.
# Usage: scripts/firmware-test.sh [BUILD_DIR]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
program="$build/bin/tesmora-tables"
src="$root/tests/firmware"
golden="$root/tests/golden"
strict="-Wall -Wextra -Werror -pedantic"

fail() { echo "firmware-test: FAILED: $*" >&2; exit 1; }
[ -x "$program" ] || fail "$program is missing (scripts/build.sh builds it)"
for tool in gcc g++ clang clang++ arm-none-eabi-gcc avr-gcc sdcc; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
compiled=0
checked=0

# run LOG COMMAND...: runs it, and on failure shows what it printed.
run() {
  log="$1"; shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    fail "$*"
  fi
}

# The items of a golden decimal file as a C initializer list: the rows
# between "SPWMTABLE[]={" and "};" are one already.
items() {
  tr -d '\r' <"$golden/$1.dec.txt" | sed -n '2,/^};/p' | sed '/^};/d' >"$2"
}

# check CASE TYPE "F N UDC USIN" DEFINES [OPTIONS...]: makes CASE.h with the
# options and the values, then builds and runs the check on every host
# compiler and language.
check() {
  case_name="$1"; type="$2"; values="$3"; defines="$4"; shift 4
  # shellcheck disable=SC2086
  run "$case_name.gen.log" "$program" --no-files --header "$case_name.h" "$@" -- $values
  set -- $values
  flags="-DTABLE_HEADER=\"$case_name.h\" -DTABLE=SPWMTABLE -DTYPE=$type -DF=$1 -DN=$2 -DUDC=$3 -DUSIN=$4 $defines"
  for compiler in "gcc -std=c99" "clang -std=c99" "g++ -x c++ -std=c++17" "clang++ -x c++ -std=c++17"; do
    # shellcheck disable=SC2086
    run "$case_name.cc.log" $compiler $strict $flags -I. "$src/check_table.c" -o check -lm
    run "$case_name.run.log" ./check
    compiled=$((compiled + 1))
  done
  checked=$((checked + 1))
}

items 50_200_300_220 default.inc
items 50_20_300_220 twenty.inc
items 50_200_300_-220 negative.inc
items 50_20_-300_220 negative20.inc

# Microseconds: the widths of the classic files.
check us_defaults uint8_t "50 200 300 220" "-DGOLDEN=\"default.inc\""
check us_twenty_dec uint16_t "50 20 300 220" "-DGOLDEN=\"twenty.inc\"" --dec --per-line 7
check us_negative int8_t "50 200 300 -220" "-DGOLDEN=\"negative.inc\""
check us_negative20 int16_t "50 20 -300 220" "-DGOLDEN=\"negative20.inc\"" --dec
check us_wide int32_t "50 20 300 220" "-DGOLDEN=\"twenty.inc\"" --type int32_t
# Timer counts.
check stm32_72mhz uint16_t "50 200 300 220" "-DCLOCK=72e6" --timer-clock 72e6
check avr_16mhz_p8 uint8_t "50 200 300 220" "-DCLOCK=16e6 -DPRESCALER=8" \
  --timer-clock 16e6 --prescaler 8
check centre_48mhz uint16_t "50 200 300 220" "-DCLOCK=48e6 -DCENTRE=1" \
  --timer-clock 48e6 --center-aligned --dec
check limits_16mhz uint8_t "50 200 300 220" "-DCLOCK=16e6 -DPRESCALER=8 -DCAP_DUTY=0.7 -DMIN_US=3" \
  --timer-clock 16e6 --prescaler 8 --max-duty 0.7 --min-pulse 3
check counts_uint32 uint32_t "50 20 300 220" "-DCLOCK=4e9" --timer-clock 4e9
check counts_int32 int32_t "50 20 300 -220" "-DCLOCK=4e9" --timer-clock 4e9 --dec
check odd_frequency uint16_t "60 200 300 220" "-DCLOCK=16e6" --timer-clock 16e6

# A name and a path that a careless header would get wrong: the guard, and a
# comment that must not end early.
mkdir -p "odd */dir"
run odd.gen.log "$program" --no-files --header "odd */dir/50Hz table ??=.h" --name sine_table \
  --timer-clock 72e6 50 20 300 220
cp "odd */dir/50Hz table ??=.h" odd.h
run odd.cc.log gcc -std=c99 $strict -DTABLE_HEADER='"odd.h"' -DTABLE=sine_table -DTYPE=uint16_t \
  -I. -c "$src/use_table.c" -o odd.o
compiled=$((compiled + 1))

# Two headers of one file name in two directories, with two arrays: their
# guards differ, so one file includes both.
mkdir -p a b
run two.gen.log "$program" --no-files --header a/spwm.h --name phase_a 50 20 300 220
run two.gen.log "$program" --no-files --header b/spwm.h --name phase_b 50 20 300 -220
cat >two.c <<'C'
#include "a/spwm.h"
#include "b/spwm.h"
int main(void) { return phase_a_LENGTH == 20 && phase_b_LENGTH == 20 && phase_a[0] == -phase_b[0] ? 0 : 1; }
C
run two.cc.log gcc -std=c99 $strict -I. two.c -o two
run two.run.log ./two
compiled=$((compiled + 1))

# Cross compilers: the same tables with each target's qualifier.
cross() {
  case_name="$1"; type="$2"; values="$3"; shift 3
  # shellcheck disable=SC2086
  run "$case_name.gen.log" "$program" --no-files --header "$case_name-arm.h" "$@" -- $values
  run "$case_name.gen.log" "$program" --no-files --header "$case_name-avr.h" \
    --qualifier "static const PROGMEM" "$@" -- $values
  run "$case_name.gen.log" "$program" --no-files --header "$case_name-8051.h" \
    --qualifier "static const __code" "$@" -- $values
  defines="-DTABLE=SPWMTABLE -DTYPE=$type"
  # shellcheck disable=SC2086
  run "$case_name.arm.log" arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -std=c99 -Os $strict \
    $defines -DTABLE_HEADER="\"$case_name-arm.h\"" -I. -c "$src/use_table.c" -o arm.o
  # shellcheck disable=SC2086
  run "$case_name.avr.log" avr-gcc -mmcu=atmega328p -std=c99 -Os $strict \
    $defines -DTABLE_HEADER="\"$case_name-avr.h\"" -I. -c "$src/use_table.c" -o avr.o
  grep -q '^#include <avr/pgmspace.h>$' "$case_name-avr.h" || fail "$case_name-avr.h lacks pgmspace.h"
  # sdcc reads the table from code memory; --Werror makes its warnings fail.
  # shellcheck disable=SC2086
  run "$case_name.sdcc.log" sdcc -mmcs51 --std-c99 --Werror $defines \
    -DTABLE_HEADER="\"$case_name-8051.h\"" -I. -c "$src/use_table.c" -o 8051.rel
  compiled=$((compiled + 3))
}

cross us uint8_t "50 200 300 220"
cross us_signed int16_t "50 20 300 -220"
cross counts16 uint16_t "50 200 300 220" --timer-clock 72e6
cross counts32 uint32_t "50 20 300 220" --timer-clock 4e9 --dec
cross signed32 int32_t "50 20 300 -220" --timer-clock 4e9
cross small8 int8_t "50 200 300 -220" --per-line 16

# Qualifiers: each that --qualifier takes gives a header its compiler builds
# with warnings as errors; each it refuses is refused with exit 2 and its
# reason, and the same words written by hand before a table do not build
# either. COMPILER is host, avr or sdcc.
qualifier_build() {
  compiler="$1"; header="$2"; log="$3"
  defines="-DTABLE=SPWMTABLE -DTYPE=uint16_t -DTABLE_HEADER=\"$header\""
  # shellcheck disable=SC2086
  case "$compiler" in
    host) gcc -std=c99 $strict $defines -I. -c "$src/use_table.c" -o q.o >"$log" 2>&1 ;;
    avr) avr-gcc -mmcu=atmega328p -std=gnu99 -Os $strict $defines -I. -c "$src/use_table.c" -o q.o >"$log" 2>&1 ;;
    sdcc) sdcc -mmcs51 --std-c99 --Werror $defines -I. -c "$src/use_table.c" -o q.rel >"$log" 2>&1 ;;
  esac
}
qualifier_taken() {
  run qualifier.gen.log "$program" --no-files --header q.h --qualifier "$2" --type uint16_t 50 20 300 220
  qualifier_build "$1" q.h qualifier.cc.log || { cat qualifier.cc.log >&2; fail "--qualifier '$2' on $1"; }
  compiled=$((compiled + 1))
}
qualifier_refused() {
  if "$program" --no-files --header r.h --qualifier "$2" 50 20 300 220 >qualifier.out 2>qualifier.err; then
    fail "--qualifier '$2' was taken"
  fi
  grep -qF -- "$3" qualifier.err || { cat qualifier.err >&2; fail "--qualifier '$2' refused without '$3'"; }
  [ ! -e r.h ] || fail "--qualifier '$2' wrote r.h"
  # By hand with what the header would include, so only the words can fail.
  pgmspace=""
  [ "$1" = avr ] && pgmspace='#include <avr/pgmspace.h>'
  printf '#include <stdint.h>\n%s\n#define SPWMTABLE_LENGTH 2\n%s uint16_t SPWMTABLE[2] = {1, 2};\n' \
    "$pgmspace" "$2" >hand.h
  if qualifier_build "$1" hand.h qualifier.cc.log; then fail "'$2' by hand built on $1"; fi
  compiled=$((compiled + 1))
}
qualifier_taken host ""
qualifier_taken host "static const"
qualifier_taken host "const"
qualifier_taken host "static volatile"
qualifier_taken host "static const volatile"
qualifier_taken host 'static const __attribute__((section(".rodata.spwm"), aligned(4), used, unused))'
qualifier_taken host '__attribute__ ((__aligned__ (8), __used__)) static const'
qualifier_taken host "const __attribute__((weak))"
qualifier_taken avr "static const PROGMEM"
qualifier_taken avr "const PROGMEM"
qualifier_taken avr "static const __attribute__((progmem))"
qualifier_taken avr "static const __attribute__((__progmem__, used))"
qualifier_taken avr "static const __flash"
qualifier_taken avr "const __memx"
qualifier_taken sdcc "static const __code"
qualifier_taken sdcc "__code const"
qualifier_refused host "extern const" "extern declares the table without its values"
qualifier_refused host "typedef const" "typedef would make the table a type"
qualifier_refused host "static int" "int is a type"
qualifier_refused host "register const" "register is for variables inside a function"
qualifier_refused host "static inline const" "inline is for functions"
qualifier_refused host "static const MY_PROGMEM" "unknown word 'MY_PROGMEM'"
qualifier_refused host "static static const" "static is given twice"
qualifier_refused host "static const __attribute__((noinline))" "unknown attribute 'noinline'"
qualifier_refused host "static const __attribute__((aligned(3)))" "aligned takes a power of two"
qualifier_refused host "static const __attribute__((weak))" "weak and static"
qualifier_refused avr "static PROGMEM" "PROGMEM needs const"
qualifier_refused avr "PROGMEM" "PROGMEM needs const"
qualifier_refused avr "static __flash" "__flash or __memx needs const"
qualifier_refused avr "static __attribute__((progmem))" "__attribute__((progmem)) needs const"
qualifier_refused avr "static const PROGMEM __code" "PROGMEM is avr-gcc's and __code is SDCC's"

# Timer targets: the registers and the init function behind NAME_WANT_INIT,
# compiled for the real CPUs (the STM32 with a device header of the TIM
# layout from the manual, the AVR with avr-libc's own <avr/io.h>).
target() {
  case_name="$1"; cpu="$2"; shift 2
  run "$case_name.gen.log" "$program" --no-files --header "$case_name.h" "$@" -- 50 200 300 220
  case "$cpu" in
    cortex-m3)
      run "$case_name.cc.log" arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -std=c99 -Os $strict \
        -DDEVICE_HEADER='"stm32_device.h"' -DTABLE_HEADER="\"$case_name.h\"" -I. -I"$src" \
        -c "$src/init_target.c" -o "$case_name.o" ;;
    cortex-m0plus)
      run "$case_name.cc.log" arm-none-eabi-gcc -mcpu=cortex-m0plus -mthumb -std=c99 -Os $strict \
        -DTABLE_HEADER="\"$case_name.h\"" -I. -c "$src/init_target.c" -o "$case_name.o" ;;
    atmega328p)
      run "$case_name.cc.log" avr-gcc -mmcu=atmega328p -std=c99 -Os $strict \
        -DDEVICE_HEADER='<avr/io.h>' -DTABLE_HEADER="\"$case_name.h\"" -I. -c "$src/init_target.c" \
        -o "$case_name.o" ;;
  esac
  grep -q "^#define SPWMTABLE_SLOTS" "$case_name.h" ||
    grep -q "^#define SPWMTABLE_HALF_PERIOD 200$" "$case_name.h" || fail "$case_name.h lacks SPWMTABLE_HALF_PERIOD"
  compiled=$((compiled + 1))
}
target stm32_edge cortex-m3 --timer-clock 72e6 --target stm32
target stm32_centre_dead cortex-m3 --timer-clock 72e6 --target stm32 --center-aligned --dead-time 1.5
target stm32_ckd cortex-m3 --timer-clock 168e6 --prescaler 2 --target stm32 --dead-time 7 --dec
target stm32_tim8 cortex-m3 --timer-clock 72e6 --target stm32 --name SPWMTABLE --type uint32_t
target rp2040_edge cortex-m0plus --timer-clock 125e6 --target rp2040
target rp2040_phase_dead cortex-m0plus --timer-clock 125e6 --prescaler 2.5 --target rp2040 \
  --center-aligned --dead-time 0.4
target stm32_bipolar cortex-m3 --modulation bipolar --timer-clock 72e6 --target stm32 --dead-time 1
target stm32_unipolar cortex-m3 --modulation unipolar --timer-clock 72e6 --target stm32 --center-aligned
target stm32_three_rows cortex-m3 --modulation three-phase --timer-clock 72e6 --target stm32 \
  --center-aligned --dead-time 0.5
target stm32_three_natural cortex-m3 --modulation three-phase --sampling natural --timer-clock 72e6 \
  --target stm32 --center-aligned
target stm32_burst cortex-m3 --modulation three-phase --timer-clock 72e6 --target stm32 \
  --center-aligned --dma-burst --dec
target avr_fast atmega328p --timer-clock 16e6 --prescaler 8 --target avr
target avr_fast_progmem atmega328p --timer-clock 16e6 --target avr --qualifier "static const PROGMEM"
target avr_mode8_dead atmega328p --timer-clock 16e6 --target avr --center-aligned --dead-time 0.5 \
  --qualifier "static const PROGMEM"
target avr_mode8_u8 atmega328p --timer-clock 16e6 --prescaler 64 --target avr --center-aligned \
  --dead-time 8 --qualifier "static const PROGMEM"
target avr_bipolar_dead atmega328p --modulation bipolar --timer-clock 16e6 --prescaler 8 --target avr \
  --center-aligned --dead-time 1 --qualifier "static const PROGMEM"
target rp2040_unipolar cortex-m0plus --modulation unipolar --timer-clock 125e6 --target rp2040 --center-aligned

# An STM32 header comes after the device header: the array names that clash
# with it are refused, and the same header with such a name written in by
# hand does not build after it; names beside them do.
stm32_name() {
  sed "s/SPWMTABLE/$2/g" stm32_names.h >"name_$2.h"
  sed "s/SPWMTABLE/$2/g" "$src/init_target.c" >"name_$2.c"
  built=0
  # shellcheck disable=SC2086
  arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -std=c99 -Os $strict -DDEVICE_HEADER='"stm32_device.h"' \
    -DTABLE_HEADER="\"name_$2.h\"" -I. -I"$src" -c "name_$2.c" -o name.o >stm32_name.log 2>&1 || built=1
  if [ "$1" = refused ]; then
    if "$program" --no-files --header r.h --timer-clock 72e6 --target stm32 --dead-time 1 --name "$2" \
      50 200 300 220 2>stm32_name.err; then fail "--name $2 was taken for --target stm32"; fi
    grep -qF "CMSIS device header" stm32_name.err || { cat stm32_name.err >&2; fail "--name $2 refused without why"; }
    [ "$built" -ne 0 ] || fail "a header named $2 built after the device header"
  else
    run stm32_name.gen.log "$program" --no-files --header "taken_$2.h" --timer-clock 72e6 --target stm32 \
      --dead-time 1 --name "$2" 50 200 300 220
    [ "$built" -eq 0 ] || { cat stm32_name.log >&2; fail "a header named $2 did not build"; }
  fi
  compiled=$((compiled + 1))
}
run stm32_names.gen.log "$program" --no-files --header stm32_names.h --timer-clock 72e6 --target stm32 \
  --dead-time 1 --center-aligned 50 200 300 220
for name in TIM1 TIM8 TIM_TypeDef TIM_CR1 TIM_BDTR; do stm32_name refused "$name"; done
for name in TIMER tim1 MOTOR_TIM PWM_TIM1_TABLE; do stm32_name taken "$name"; done

# The same init functions on the host, against register files that stand
# for the timers': every register and bit, and the order of the values.
host_init() {
  case_name="$1"; defines="$2"; shift 2
  values="50 20 300 220"
  case "$defines" in *ROWS*) values="50 20 300 170" ;; *BRIDGE*) values="50 21 300 170" ;; esac
  # shellcheck disable=SC2086
  run "$case_name.gen.log" "$program" --no-files --header "$case_name.h" "$@" -- $values
  for compiler in "gcc -std=c99" "clang -std=c99"; do
    # shellcheck disable=SC2086
    run "$case_name.cc.log" $compiler $strict $defines -DTABLE_HEADER="\"$case_name.h\"" -I. \
      "$src/check_init.c" -o check_init
    run "$case_name.run.log" ./check_init
    compiled=$((compiled + 1))
  done
}
host_init init_stm32_edge -DSTM32 --timer-clock 72e6 --target stm32
host_init init_stm32_centre "-DSTM32 -DCENTRE" --timer-clock 168e6 --prescaler 3 --target stm32 \
  --center-aligned --dead-time 7
host_init init_avr_fast -DAVR_TIMER1 --timer-clock 16e6 --prescaler 8 --target avr
host_init init_avr_mode8 "-DAVR_TIMER1 -DCENTRE -DLOW" --timer-clock 16e6 --target avr --center-aligned \
  --dead-time 0.5
host_init init_rp2040_edge -DRP2040 --timer-clock 125e6 --prescaler 2.5625 --target rp2040
host_init init_rp2040_phase "-DRP2040 -DCENTRE -DLOW" --timer-clock 125e6 --target rp2040 \
  --center-aligned --dead-time 0.5
# The bridges on an STM32: a channel a leg.
host_init init_bipolar "-DSTM32 -DBRIDGE=1" --modulation bipolar --timer-clock 72e6 --target stm32
host_init init_unipolar "-DSTM32 -DCENTRE -DBRIDGE=2" --modulation unipolar --timer-clock 72e6 \
  --target stm32 --center-aligned --dead-time 1
host_init init_three_phase "-DSTM32 -DCENTRE -DBRIDGE=3" --modulation three-phase --sampling natural \
  --timer-clock 72e6 --target stm32 --center-aligned --dead-time 0.8
host_init init_burst "-DSTM32 -DCENTRE -DBRIDGE=3 -DBURST" --modulation three-phase --timer-clock 72e6 \
  --target stm32 --center-aligned --dma-burst --dead-time 1
host_init init_three_rows "-DSTM32 -DCENTRE -DBRIDGE=3 -DROWS" --modulation three-phase --timer-clock 72e6 \
  --target stm32 --center-aligned

# A family of tables in one header: every row, its Usin and its index, read
# back on the host and compiled for each target with its qualifier.
cat >family.c <<'C'
#include <stdint.h>
#include FAMILY_HEADER
#if SPWMTABLE_COUNT != 5
#error "five rows"
#endif
long family_sum(int k);
long family_sum(int k) {
    long sum = SPWMTABLE_USIN_V[k] + SPWMTABLE_INDEX_PERMILLE[k];
    for (int i = 0; i < SPWMTABLE_LENGTH; ++i) sum += SPWMTABLE[k][i];
    return sum;
}
#ifdef HOST_CHECK
int main(void) {
    return SPWMTABLE_USIN_V[4] == 220 && SPWMTABLE_INDEX_PERMILLE[0] == 333 && family_sum(4) > family_sum(0)
               ? 0 : 1;
}
#endif
C
run family.gen.log "$program" --no-files --header family.h --usin-steps 100:220:30 --timer-clock 72e6 \
  50 200 300 0
run family.cc.log gcc -std=c99 $strict -DHOST_CHECK -DFAMILY_HEADER='"family.h"' -I. family.c -o family
run family.run.log ./family
run family.gen.log "$program" --no-files --header family-avr.h --qualifier "static const PROGMEM" \
  --usin-steps 100:220:30 50 200 300 0
grep -q '^#include <avr/pgmspace.h>$' family-avr.h || fail "family-avr.h lacks pgmspace.h"
run family.avr.log avr-gcc -mmcu=atmega328p -std=c99 -Os $strict -DFAMILY_HEADER='"family-avr.h"' \
  -I. -c family.c -o family-avr.o
run family.gen.log "$program" --no-files --header family-8051.h --qualifier "static const __code" \
  --usin-list 100,130,160,190,220 --dec 50 20 300 0
run family.sdcc.log sdcc -mmcs51 --std-c99 --Werror -DFAMILY_HEADER='"family-8051.h"' -I. -c family.c \
  -o family-8051.rel
compiled=$((compiled + 3))
# A family of three-phase bridges: the same rows of 2N slots, one per Usin.
run family.gen.log "$program" --no-files --header family-3ph.h --modulation three-phase \
  --usin-steps 100:220:30 --timer-clock 72e6 50 30 300 0
grep -q '^#define SPWMTABLE_SLOTS 60$' family-3ph.h || fail "family-3ph.h lacks SPWMTABLE_SLOTS"
run family.cc.log gcc -std=c99 $strict -DHOST_CHECK -DFAMILY_HEADER='"family-3ph.h"' -I. family.c -o family-3ph
run family.run.log ./family-3ph
run family.avr.log avr-gcc -mmcu=atmega328p -std=c99 -Os $strict -DFAMILY_HEADER='"family-3ph.h"' \
  -I. -c family.c -o family-3ph-avr.o
compiled=$((compiled + 2))

# The bridges: leg A's header unfolded into every leg on the host compilers,
# line for line the CSV of the same pattern (its counts, or its microseconds
# rounded half to even), then compiled for each target.
command -v python3 >/dev/null 2>&1 || fail "python3 is missing (scripts/install-deps.sh test installs it)"
slots() {
  case_name="$1"; legs="$2"; offset="$3"; values="$4"; shift 4
  # shellcheck disable=SC2086
  run "$case_name.gen.log" "$program" --header "$case_name.h" --csv "$case_name.csv" "$@" -- $values
  python3 - "$case_name.csv" "$legs" >"$case_name.expected" <<'PYTHON'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
legs = "abc"[: int(sys.argv[2])]
for row in rows:
    items = [row["slot"]]
    for leg in legs:
        for part in ("on", "first", "second"):
            if leg + "_" + part + "_counts" in row:
                items.append(row[leg + "_" + part + "_counts"])
            elif leg + "_" + part + "_us" in row:
                items.append(str(round(float(row[leg + "_" + part + "_us"]))))
    print(",".join(items))
PYTHON
  flags="-DTABLE_HEADER=\"$case_name.h\" -DTABLE=SPWMTABLE"
  [ "$legs" -gt 1 ] && flags="$flags -DLEGS=$legs -DOFFSET=SPWMTABLE_$offset"
  for compiler in "gcc -std=c99" "clang -std=c99" "g++ -x c++ -std=c++17" "clang++ -x c++ -std=c++17"; do
    # shellcheck disable=SC2086
    run "$case_name.cc.log" $compiler $strict $flags -I. "$src/check_slots.c" -o check_slots
    ./check_slots >"$case_name.printed" || fail "$case_name: check_slots failed"
    cmp -s "$case_name.printed" "$case_name.expected" ||
      fail "$case_name: the header unfolded is not the CSV ($compiler)"
    compiled=$((compiled + 1))
  done
  checked=$((checked + 1))
  sed 's/static const/static const __code/' "$case_name.h" >"$case_name-8051.h"
  sed 's/^static const/static const PROGMEM/; s/^#include <stdint.h>$/#include <stdint.h>\n#include <avr\/pgmspace.h>/' \
    "$case_name.h" >"$case_name-avr.h"
  defines="-DTABLE=SPWMTABLE -DTYPE=$(sed -n 's/^static const \([a-z0-9_]*\) SPWMTABLE.*/\1/p' "$case_name.h")"
  # shellcheck disable=SC2086
  run "$case_name.arm.log" arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -std=c99 -Os $strict \
    $defines -DTABLE_HEADER="\"$case_name.h\"" -I. -c "$src/use_table.c" -o arm.o
  # shellcheck disable=SC2086
  run "$case_name.avr.log" avr-gcc -mmcu=atmega328p -std=c99 -Os $strict \
    $defines -DTABLE_HEADER="\"$case_name-avr.h\"" -I. -c "$src/use_table.c" -o avr.o
  # shellcheck disable=SC2086
  run "$case_name.sdcc.log" sdcc -mmcs51 --std-c99 --Werror $defines \
    -DTABLE_HEADER="\"$case_name-8051.h\"" -I. -c "$src/use_table.c" -o 8051.rel
  compiled=$((compiled + 3))
}

slots bipolar_us 1 - "50 20 300 220" --modulation bipolar --dec
slots unipolar_counts 2 LEG_B_OFFSET "50 200 300 220" --modulation unipolar --timer-clock 16e6
slots three_natural 3 PHASE_OFFSET "50 201 300 170" --modulation three-phase --reference min-max \
  --sampling natural --timer-clock 72e6 --center-aligned
slots three_dpwm_us 3 PHASE_OFFSET "50 30 300 160" --modulation three-phase --reference dpwm1 \
  --sampling regular-asymmetric
slots three_edge 3 PHASE_OFFSET "60 99 300 170" --modulation three-phase --reference third-harmonic \
  --timer-clock 4e9 --dec --per-line 6

# The init and update functions of the target headers run on emulated CPUs,
# their register writes played back into pins by timer models written from
# the manuals (tests/firmware/emulated_timers.py says how).
/usr/bin/python3 -c "import unicorn" 2>/dev/null ||
  fail "python3-unicorn is missing (scripts/install-deps.sh test installs it)"
[ -f /usr/include/simavr/sim_avr.h ] || fail "libsimavr-dev is missing (scripts/install-deps.sh test installs it)"
mkdir emulated
/usr/bin/python3 "$src/emulated_timers.py" "$program" "$src" "$work/emulated" >emulated.log 2>&1 ||
  { cat emulated.log >&2; fail "the target headers on emulated CPUs"; }
emulated="$(tail -n 1 emulated.log)"

echo "firmware-test: $compiled compilations, every value checked in $checked headers on 4 host compilers; ${emulated#emulated-timers: }"
