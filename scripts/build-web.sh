#!/bin/sh
# Builds the browser page, build-web/tesmora.html, with Debian's emscripten:
# one file holding its script, its WebAssembly, its styles and pictures.
# Also leaves build-web/tesmora.js, the module alone, for Node.
set -eu
cd "$(dirname "$0")/.."
# Emscripten's optimizer needs Debian's node-acorn, which node does not find
# by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# Emscripten builds its system libraries once into a cache; Debian's is
# under /usr, which only root may write.
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/emscripten"
fi
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# Emscripten's own CMake toolchain, as emcmake passes it.
toolchain="$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake"
cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
  -DTESMORA_WEB=ON -DTESMORA_WERROR="$werror" -DTESMORA_HARDENING=OFF \
  -DTESMORA_WINDOW=OFF -DTESMORA_TESTS=OFF -DTESMORA_BENCHMARKS=OFF "$@" >/dev/null
cmake --build build-web
