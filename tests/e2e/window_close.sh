#!/usr/bin/env bash
# The window appears under its title, showing the demo's server list; a close request from the
# window manager (Alt+F4) ends the program with exit code 0, without a question.
source "$(dirname "$0")/harness.sh"

start_display --wm
make_installation
start_program
window=$(wait_new_window)
ok "a window titled \"$TITLE\" appeared"
read_window "$window" window
expect_text window "Este programa genera la contabilización" "Origen:" "Parámetros"
servidor_shows_entry window || fail "the server list shows no entry"
ok "the server list shows its first entry"

focus "$window"
keys alt+F4
expect_exit 10 0
