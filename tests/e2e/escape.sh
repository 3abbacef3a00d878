#!/usr/bin/env bash
# Esc, before anything else, ends the program with exit code 0 and no message.
source "$(dirname "$0")/harness.sh"

start_display
make_installation
start_program
window=$(wait_new_window)
ok "a window titled \"$TITLE\" appeared"
shot "$window" window
focus "$window"
keys Escape
expect_exit 60 0
