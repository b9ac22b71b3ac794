#!/usr/bin/env bash
# Prints the product's version, from the one file that holds it.
set -euo pipefail
head -n 1 "$(cd "$(dirname "$0")/.." && pwd)/VERSION" | tr -d '[:space:]'
