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

# Alt+F4 is the window manager's: it acts on its active window, once it manages the window (has
# framed it) and has made it the active one.
wait_until 60 eval 'xprop -id "$window" _NET_FRAME_EXTENTS | grep -q =' ||
    fail "the window manager did not take the window"
xdotool windowactivate --sync "$window"
wait_until 60 eval '[ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]' ||
    fail "the window manager did not make the window active"
ok "the window manager framed the window and made it active"
keys alt+F4
expect_exit 60 0
