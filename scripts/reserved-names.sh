#!/bin/sh
# Lists the names a header's array cannot take because a supported tool chain
# already uses them: the macros each compiler predefines, and the macros and
# file-scope names (functions, objects, typedefs, enumeration constants) that
# its C library's standard headers declare. Asked of the tool chains
# themselves (-dM -E and the preprocessed headers), never written by hand.
# Names the array's name is refused for anyway (a leading underscore, "__",
# keywords) are left out.
#
# Usage: scripts/reserved-names.sh           rewrites firmware/reserved_names.txt
#        scripts/reserved-names.sh --check   compares it with a fresh list
#                                            (exit 77 when a tool chain is missing)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
list="$root/firmware/reserved_names.txt"
mode="${1:-write}"

headers="stdint.h stddef.h stdio.h stdlib.h string.h math.h errno.h limits.h"
# Without newlib the ARM compiler has only its freestanding headers.
freestanding="stdint.h stddef.h limits.h"

for tool in gcc g++ clang clang++ avr-gcc arm-none-eabi-gcc sdcc; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "reserved-names: $tool is missing (scripts/install-deps.sh test installs it)" >&2
    exit 77
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
: >empty.c
: >names

# includes FILE HEADER...: a C file that includes the headers.
includes() {
  out="$1"; shift
  : >"$out"
  for header in "$@"; do printf '#include <%s>\n' "$header" >>"$out"; done
}

# The names of "#define NAME ..." lines on standard input.
macro_names() {
  sed -n 's/^#define \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p'
}

# Identifiers ending in _LENGTH or _TOP anywhere: a NAME whose NAME_LENGTH or
# NAME_TOP is one of them would turn the header's own #define into a clash.
derived_names() {
  grep -o '[A-Za-z_][A-Za-z0-9_]*_\(LENGTH\|TOP\)' || true
}

# The names preprocessed C on standard input declares at file scope: an
# identifier outside all brackets followed by ( ; , [ or =, that is not a
# struct, union or enum tag; and the constants of enumerations.
declared_names() {
  grep -v '^[[:space:]]*#' | awk '
    function token(t) {
      if (pending != "") {
        if (t == "(" || t == ";" || t == "," || t == "[" || t == "=") print pending
        pending = ""
      }
      if (t ~ /^[A-Za-z_]/) {
        if (depth == 0 && prev != "struct" && prev != "union" && prev != "enum") pending = t
        else if (enumbody[depth] && (prev == "{" || prev == ",")) print t
      }
      if (t == "{") {
        depth++
        enumbody[depth] = (prev == "enum" || prev2 == "enum")
      } else if (t == "(" || t == "[") {
        depth++
        enumbody[depth] = 0
      } else if (t == "}" || t == ")" || t == "]") {
        enumbody[depth] = 0
        depth--
      }
      prev2 = prev
      prev = t
    }
    {
      line = $0
      gsub(/"([^"\\]|\\.)*"/, " \"\" ", line)
      gsub(/\047([^\047\\]|\\.)*\047/, " 0 ", line)
      while (line != "") {
        if (match(line, /^[[:space:]]+/)) {
          line = substr(line, RLENGTH + 1)
        } else if (match(line, /^[A-Za-z_][A-Za-z0-9_]*/) || match(line, /^[0-9.][A-Za-z0-9_.]*/)) {
          token(substr(line, 1, RLENGTH))
          line = substr(line, RLENGTH + 1)
        } else {
          token(substr(line, 1, 1))
          line = substr(line, 2)
        }
      }
    }'
}

# chain NAME HEADERS COMPILER [OPTIONS...]: what one tool chain predefines,
# and what its headers define and declare.
chain() {
  name="$1"; wanted="$2"; shift 2
  "$@" -dM -E empty.c | macro_names >>names
  if [ -n "$wanted" ]; then
    # shellcheck disable=SC2086
    includes "$name.c" $wanted
    "$@" -dM -E "$name.c" >"$name.macros"
    macro_names <"$name.macros" >>names
    derived_names <"$name.macros" >>names
    "$@" -E "$name.c" >"$name.i"
    declared_names <"$name.i" >>names
    derived_names <"$name.i" >>names
  fi
}

# Host compilers in the GNU modes Arduino and PlatformIO build with, and the
# cross compilers of scripts/firmware-test.sh.
chain gcc "$headers" gcc -std=gnu17
chain clang "$headers" clang -std=gnu17
chain gxx "" g++ -x c++ -std=gnu++17
chain clangxx "" clang++ -x c++ -std=gnu++17
chain avr "$headers avr/pgmspace.h" avr-gcc -mmcu=atmega328p -std=gnu99
chain arm "$freestanding" arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -ffreestanding -std=gnu17
chain sdcc "$headers" sdcc -mmcs51

keywords=" auto break case char const continue default do double else enum extern float for
  goto if inline int long register restrict return short signed sizeof static struct switch
  typedef union unsigned void volatile while bool true false alignas alignof static_assert
  thread_local typeof asm "
keywords=" $(echo $keywords) "
{
  echo "# Names a header's array cannot take: predefined by a supported tool chain or"
  echo "# declared by its standard C headers. Made by scripts/reserved-names.sh; do not edit."
  grep -v '^_' names | grep -v '__' | while read -r n; do
    case "$keywords" in *" $n "*) ;; *) echo "$n" ;; esac
  done | LC_ALL=C sort -u
} >fresh

case "$mode" in
  write)
    cp fresh "$list"
    echo "reserved-names: $(grep -vc '^#' "$list") names in $list"
    ;;
  --check)
    if ! diff -u "$list" fresh >diff.txt; then
      echo "reserved-names: firmware/reserved_names.txt differs from what the tool chains give" \
        "(rerun scripts/reserved-names.sh):" >&2
      cat diff.txt >&2
      exit 1
    fi
    ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
