#!/usr/bin/env bash
# The whole road of one posting, with the embedded engine (the first server entry, any password)
# or through the server (the second entry, "localhost:"), as $1 says: choose the entry, type the
# user, the password and company 01, Tab out of the company field (it connects and sets both
# dates to today), set the prefix POS1 and press F2. The program ends with exit code 0 and the
# journal holds today's cash sales of POS1, and nothing else.
source "$(dirname "$0")/harness.sh"

mode=$1
if [ "$mode" = server ]; then
    need_server
    entry=2 user=$ISC_USER password=$ISC_PASSWORD
else
    entry=1 user=SYSDBA password=demo
fi

start_display
make_installation
start_program
window=$(wait_new_window)
ok "a window titled \"$TITLE\" appeared"
focus "$window"
connect_company "$entry" "$user" "$password" 01
post_pos1_once_connected "$window" "$mode"
