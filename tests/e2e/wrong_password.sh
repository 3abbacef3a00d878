#!/usr/bin/env bash
# A wrong password on the server entry: leaving the company field shows the error box, and the
# connecting banner stays. The corrected password and Tab out of the company field connect; F2
# then posts, and the program ends with exit code 0.
source "$(dirname "$0")/harness.sh"

need_server
start_display
make_installation
start_program
window=$(wait_new_window)
focus "$window"
connect_company 2 "$ISC_USER" "not-$ISC_PASSWORD" 01
box=$(wait_new_window "$window")
read_window "$box" error-box
expect_text error-box "Your user name and password are not defined"
focus "$box"
keys Return
wait_until 60 eval '[ "$(visible_windows)" = "$window" ]' || fail "the error box did not close"
read_window "$window" banner
expect_text banner "Conectando a la base de datos 01"

# Back to the first date with the mouse, then Tab to the password, past the banner over it.
focus "$window"
xdotool mousemove --window "$window" 60 188 click 1
keys Tab Tab Tab Tab Tab ctrl+a
type_text "$ISC_PASSWORD"
keys Tab Tab
post_pos1_once_connected "$window" server
