#!/bin/sh
# Builds the browser page (scripts/build-web.sh) and tests it: its module
# under Node against the golden files and the native tesmora-tables for
# random inputs, then the page itself in headless Chromium, and once in
# headless Firefox ESR.
# Usage: scripts/web-test.sh [BUILD_DIR]   (the native build; default build/)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
native="$build/bin/tesmora-tables"
[ -x "$native" ] || { echo "web-test: no $native: run scripts/build.sh first" >&2; exit 1; }

"$root/scripts/build-web.sh"
page="$root/build-web/tesmora.html"
echo "web-test: $(wc -c <"$page") bytes in $page"

# What Node tests below is the very module the page holds.
node -e 'const fs = require("fs");
  if (!fs.readFileSync(process.argv[1], "utf8").includes(fs.readFileSync(process.argv[2], "utf8"))) {
    console.error("web-test: the page does not hold build-web/tesmora.js"); process.exit(1); }' \
  "$page" "$root/build-web/tesmora.js"
node "$root/tests/web/module_test.js" "$root/build-web/tesmora.js" "$native" "$root/tests/golden" \
  "${TESMORA_WEB_RUNS:-10000}"
# npm's axe-core checks the contrast of the bench; it is installed once,
# at this version, into build-web/.
axe="$root/build-web/node_modules/axe-core/axe.min.js"
if [ ! -f "$axe" ]; then
  npm install --no-save --no-audit --no-fund --prefix "$root/build-web" axe-core@4.10.3 >/dev/null
fi
# Selenium belongs to Debian's own python3.
/usr/bin/python3 "$root/tests/web/page_test.py" "$page" "$native" "$root/tests/golden" \
  "$root/build-web/page.png" "$axe"
# And one smoke run in Debian's Firefox ESR, over its own WebDriver BiDi.
/usr/bin/python3 "$root/tests/web/firefox_smoke_test.py" "$page" "$native"
