#!/bin/sh
# Runs a test program with the X server's keyboard layout set to LAYOUT, telling it the labels it
# must find, and puts the US layout back afterwards.
#   with_x_layout.sh LAYOUT LABELS COMMAND [ARGS...]
layout="$1"
labels="$2"
shift 2
setxkbmap -rules evdev -model pc105 -layout "$layout" || exit 1
ZENTRIVO_EXPECTED_KEY_LABELS="$labels" "$@"
status=$?
setxkbmap -rules evdev -model pc105 -layout us
exit $status
