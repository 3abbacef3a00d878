#!/usr/bin/env bash
# A registry file without the key Software\Talvek\Brontel2018 (it holds Brontel2017, naming a
# complete installation): the missing-key message appears while no window of the program is
# shown; after Return the window appears, with an empty server list.
source "$(dirname "$0")/harness.sh"

start_display
make_installation
sed -i 's/Brontel2018/Brontel2017/' "$PARVELO_REGISTRY"
start_program
box=$(wait_new_window)
[ "$(visible_windows)" = "$box" ] || fail "a window is shown beside the message"
ok "the message is the only window shown"
read_window "$box" message
expect_text message "No se encontró la Clave" "HKEY_LOCAL_MACHINE" "Brontel2018" "Directorio"
focus "$box"
keys Return
window=$(wait_new_window "$box")
ok "the window appeared after the message"
shot "$window" window
if servidor_shows_entry window; then fail "the server list shows an entry"; fi
ok "the server list is empty"
focus "$window"
keys Escape
expect_exit 60 0
