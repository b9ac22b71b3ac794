#!/usr/bin/env bash
# Builds the page bundle if needed, then runs the page tests in headless
# Chromium, checks that the committed images are exactly what their
# generator draws, and saves screenshots for review.
#   tests/pages/run.sh [screenshot folder]   (default: build/screenshots)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
screenshots="${1:-$root/build/screenshots}"
cd "$root/ui"

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  npm ci --no-audit --no-fund
fi
# What the pages share with the program is generated first; unchanged files keep their time.
npm run --silent generate
if [ ! -f dist/index.html ] || [ -n "$(find src index.html vite.config.ts -newer dist/index.html -print -quit)" ]; then
  npm run build
fi

cd "$root"
echo "== page tests"
node --test --test-concurrency=2 --test-reporter=spec --test-reporter-destination=stdout tests/pages/*.test.mjs
echo "== image reproducibility"
node tools/images/generate.mjs --check
echo "== screenshots"
node tests/pages/screenshots.mjs "$screenshots"
