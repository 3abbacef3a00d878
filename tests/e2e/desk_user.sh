#!/usr/bin/env bash
# The demo as a person at a desk has it: a user of the test's own (not root, home folder 0700, in
# no group of Firebird's, with nothing of the test run's environment) lays out the demo with
# demo/make-demo in the folder that scripts/run uses, and posts through both of its entries: the
# first with the user's own embedded engine, the second through a Firebird server that runs as
# the firebird account, as the machine's server does. The machine's lock folder stays as it was.
# Making the user needs root: the test is skipped otherwise.
source "$(dirname "$0")/harness.sh"

[ "$(id -u)" -eq 0 ] || skip "making a user of the test's own needs root"
getent passwd firebird >/dev/null || skip "there is no firebird account"
machine_locks_before=$(stat -c '%U:%G %a' /tmp/firebird 2>/dev/null || echo absent)

# The user, named after the test's output folder: a run of the test that was killed leaves it to
# the next run, which removes it first.
desk=pvdesk$(printf '%s' "$E2E_OUT" | md5sum | cut -c 1-8)
home=/home/$desk
demo=/var/tmp/parvelo-demo-$desk
remove_desk_user() {
    local uid
    uid=$(id -u "$desk" 2>/dev/null) || return 0
    pkill -KILL -u "$desk" 2>/dev/null || true
    rm -rf "$demo"
    userdel -r "$desk" >/dev/null 2>&1
}
remove_desk_user
useradd --create-home --home-dir "$home" --shell /bin/bash "$desk"
at_exit remove_desk_user
chmod 700 "$home"
ok "user $desk, home folder 0700"

# What the user runs, in the user's own home: the test's tree may be closed to other users.
mkdir "$home/demo"
cp "$PARVELO_SOURCE"/demo/{make-demo,brontel.sql,brontel.reg.in,SERVIDORES.cfg.in} "$home/demo/"
cp "$PARVELO_PROGRAM" "$home/parvelonit"
program=$home/parvelonit
if [ -n "${LSAN_OPTIONS:-}" ]; then
    cp "$PARVELO_SOURCE/tests/lsan.supp" "$home/lsan.supp"
    LSAN_OPTIONS=suppressions=$home/lsan.supp
fi

# Runs a command as the user, with no more environment than a desktop session gives (and the
# sanitizers' settings of the test run).
mkdir -m 700 "$home/runtime"
chown -R "$desk:" "$home"
as_desk() {
    setpriv --reuid "$desk" --regid "$desk" --init-groups \
        env -i HOME="$home" USER="$desk" LOGNAME="$desk" PATH=/usr/local/bin:/usr/bin:/bin \
        LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/runtime" ${DISPLAY:+DISPLAY="$DISPLAY"} \
        ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
        ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} "$@"
}

# The server, as the firebird account, from a folder of its own.
server=$(setpriv --reuid firebird --regid firebird --init-groups mktemp -d /tmp/parvelo-e2e-server.XXXXXX)
at_exit rm -rf "$server"
install -o firebird -m 600 "$PARVELO_SOURCE/scripts/private-firebird" "$server/private-firebird"
setpriv --reuid firebird --regid firebird --init-groups env -i PATH=/usr/sbin:/usr/bin:/bin \
    bash -c 'umask 077
             source "$1/private-firebird"
             trap private_firebird_stop EXIT
             trap "exit 0" TERM
             private_firebird_start "$1/root"
             echo "$PARVELO_FIREBIRD_PORT $ISC_PASSWORD" >"$1/login.new"
             mv "$1/login.new" "$1/login"
             sleep infinity &
             wait' bash "$server" >"$E2E_OUT/server.log" 2>&1 &
background_pids+=($!)
wait_until 60 test -s "$server/login" || fail "the firebird account's server did not start: $(cat "$E2E_OUT/server.log")"
read -r PARVELO_FIREBIRD_PORT ISC_PASSWORD <"$server/login"
export PARVELO_FIREBIRD_PORT ISC_PASSWORD
ok "a Firebird server runs as the firebird account on $(server_host)"

as_desk PARVELO_DEMO_SERVER="$(server_host)" "$home/demo/make-demo" "$demo" \
    >"$E2E_OUT/make-demo.log" 2>&1 || fail "demo/make-demo as $desk: $(cat "$E2E_OUT/make-demo.log")"
database=$demo/datos/01/brontel.fdb
ok "the demo laid out by $desk in $demo"

start_display
desk_program() { as_desk PARVELO_REGISTRY="$demo/brontel.reg" "$@"; }

# The first entry: the user's own embedded engine, any password.
start_program desk_program
window=$(wait_new_window)
focus "$window"
connect_company 1 SYSDBA demo 01
post_pos1_once_connected "$window" embedded

# The second entry: the server, with its SYSDBA password.
start_program desk_program
window=$(wait_new_window)
focus "$window"
connect_company 2 SYSDBA "$ISC_PASSWORD" 01
wait_for_connection "$window" 60
set_prefix POS2
keys F2
expect_exit 60 0
expect_sql server "select prefijo || '-' || numero from ventas where contabilizada = 'S' order by 1;" \
    $'POS1-1004\nPOS1-1005\nPOS1-1006\nPOS2-2002\nPOS2-2003' \
    "today's cash sales of POS2 are posted through the server, after those of POS1"

[ "$(stat -c '%U:%G %a' /tmp/firebird 2>/dev/null || echo absent)" = "$machine_locks_before" ] ||
    fail "the machine's lock folder /tmp/firebird changed"
ok "the machine's lock folder /tmp/firebird is as it was ($machine_locks_before)"
