#!/usr/bin/env bash
# A prefix without sales: after connecting and F2, "No se pudo contabilizar las facturas."
# appears in the system's message box; Return closes it and the program ends with exit code 0,
# having posted nothing.
source "$(dirname "$0")/harness.sh"

start_display
make_installation
start_program
window=$(wait_new_window)
focus "$window"
connect_company 1 SYSDBA demo 01
wait_for_connection "$window" 60
set_prefix POS3
keys F2
box=$(wait_new_window "$window")
read_window "$box" message
expect_text message "No se pudo contabilizar las facturas."
focus "$box"
keys Return
expect_exit 60 0
expect_sql embedded "select count(*) from ventas where contabilizada = 'S';" 0 "no sale is posted"
expect_sql embedded "select count(*) from diario;" 0 "the journal is empty"
