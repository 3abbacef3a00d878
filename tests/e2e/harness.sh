# The end-to-end harness, sourced by each test script. A test runs the built program on an X
# display of its own (Xvfb), against a demo installation of its own, and drives it with xdotool
# as a person would: keys go to the focused window through the XTEST extension. It reads message
# boxes by OCR (tesseract) on their screenshots, checks the exit code and the database
# afterwards, and prints every check it makes; the first failed check ends it with exit code 1.
#
# From CTest's environment: PARVELO_PROGRAM (the built program), PARVELO_SOURCE (the source
# tree) and E2E_OUT (the test's output folder: screenshots, the program's output, OCR texts);
# from scripts/test's: the run's own Firebird server (PARVELO_FIREBIRD_PORT, ISC_USER,
# ISC_PASSWORD) and its lock folder for the embedded engine (FIREBIRD_LOCK).
#
# Every wait is on what the test needs to see, with limits generous enough for a loaded machine.
set -euo pipefail

: "${PARVELO_PROGRAM:?}" "${PARVELO_SOURCE:?}" "${E2E_OUT:?}"
rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT/runtime"
chmod 700 "$E2E_OUT/runtime"
export XDG_RUNTIME_DIR=$E2E_OUT/runtime
export QT_QPA_PLATFORM=xcb
unset LC_ALL
export LANG=C.UTF-8
# Tests run side by side: one thread for each OCR.
export OMP_THREAD_LIMIT=1

readonly TITLE=Parvelo
# The program that start_program starts.
program=$PARVELO_PROGRAM
program_pid=""
background_pids=()
exit_steps=()

# Runs a command when the test ends, after the program and the display have gone; the last one
# asked for runs first.
at_exit() { exit_steps=("$*" "${exit_steps[@]}"); }

e2e_cleanup() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    local pid step
    for pid in "${background_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    for step in "${exit_steps[@]}"; do eval "$step" || true; done
}
trap e2e_cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

ok() { echo "ok: $*"; }
# The day the test started: the demo's sales and the dates that connecting sets are today's, so
# a test that runs across midnight cannot tell a fault from the change of day.
readonly start_day=$(date +%F)

# Ends the test; on standard error, since it may run inside a command substitution. A failure
# after midnight has passed is no verdict: the test is skipped.
fail() {
    if [ "$(date +%F)" != "$start_day" ]; then
        echo "skipped: the day changed while the test ran ($*)" >&2
        exit 77
    fi
    {
        echo "FAIL: $*"
        if [ -s "$E2E_OUT/program.log" ]; then
            echo "--- the program's output:"
            cat "$E2E_OUT/program.log"
        fi
    } >&2
    exit 1
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Starts Xvfb on a free display number and, with --wm, the openbox window manager on it.
start_display() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$E2E_OUT/display" \
        2>"$E2E_OUT/xvfb.log" &
    background_pids+=($!)
    wait_until 30 grep -qs . "$E2E_OUT/display" || fail "Xvfb did not start"
    export DISPLAY=:$(head -n 1 "$E2E_OUT/display")
    if [ "${1:-}" = --wm ]; then
        openbox --sm-disable >"$E2E_OUT/openbox.log" 2>&1 &
        background_pids+=($!)
        wait_until 30 window_manager_running || fail "openbox did not start"
    fi
    ok "X display $DISPLAY${1:+ with a window manager}"
}

window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# The beginning of a location on the run's Firebird server.
server_host() { echo "127.0.0.1/${PARVELO_FIREBIRD_PORT:?no Firebird server for the run}"; }

# Lays out a fresh demo installation with demo/make-demo in the test's output folder, its server
# entry on the run's Firebird server, and points PARVELO_REGISTRY at its registry file. Sets
# $installation and $database (the company 01 database's file).
make_installation() {
    installation=$E2E_OUT/installation
    rm -rf "$installation"
    PARVELO_DEMO_SERVER=$(server_host) "$PARVELO_SOURCE/demo/make-demo" "$installation" \
        >"$E2E_OUT/make-demo.log" 2>&1 || fail "demo/make-demo: $(cat "$E2E_OUT/make-demo.log")"
    database=$installation/datos/01/brontel.fdb
    export PARVELO_REGISTRY=$installation/brontel.reg
    ok "demo installation laid out in $installation"
}

# Starts the program, through the command given (one that ends by running its arguments), if
# any. It gets no server login from the environment: only what is typed counts. The dates go to
# the demo's posting procedure in the regional short date format, which it reads day first:
# Colombian settings (d/MM/yy), as scripts/run sets them.
start_program() {
    "$@" env -u ISC_USER -u ISC_PASSWORD LC_TIME=es_CO.UTF-8 "$program" \
        >"$E2E_OUT/program.log" 2>&1 &
    program_pid=$!
}

# Whether the program still runs (an ended one that was not waited for is a zombie, state Z).
program_running() {
    local stat
    stat=$(cat "/proc/$program_pid/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# The visible windows titled "Parvelo" (the main window and the system's boxes), one id a line.
visible_windows() { xdotool search --onlyvisible --name "^$TITLE\$" 2>/dev/null || true; }

# Waits for a visible window titled "Parvelo" other than those given, and prints its id.
wait_new_window() {
    local known=" $* " id deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ]; do
        for id in $(visible_windows); do
            case $known in *" $id "*) ;; *) echo "$id"; return 0 ;; esac
        done
        program_running || fail "the program ended before its window appeared"
        sleep 0.1
    done
    fail "no new window titled $TITLE appeared"
}

# Gives a window the keyboard focus; without a window manager nothing else does.
focus() { xdotool windowfocus --sync "$1"; }

keys() { xdotool key --delay 60 "$@"; }
# Types a text; it travels on standard input, never on a command line (passwords among them).
type_text() { printf '%s' "$1" | xdotool type --delay 40 --file -; }

# Screenshot of a window into the output folder.
shot() { import -window "$1" "$E2E_OUT/$2.png"; }

# Reads the text of a window by OCR from its screenshot $2 (taken here), into $2.txt.
read_window() {
    shot "$1" "$2"
    convert "$E2E_OUT/$2.png" -resize 300% "$E2E_OUT/$2-ocr.png"
    tesseract "$E2E_OUT/$2-ocr.png" "$E2E_OUT/$2" -l spa >/dev/null 2>&1 ||
        fail "tesseract could not read $2.png"
}

# Text in the form in which OCR results compare: without blanks and line breaks (OCR and word
# wrapping place them), and with the strokes that OCR tells apart poorly (/ \ | l I !) made one.
ocr_normal() { tr -d ' \n\t' | tr '/\\|lI!' '111111'; }

# Whether the text read into $1.txt holds $2.
reads() {
    local text phrase
    text=$(ocr_normal <"$E2E_OUT/$1.txt")
    phrase=$(printf '%s' "$2" | ocr_normal)
    [[ $text == *"$phrase"* ]]
}

# Checks that the text read into $1.txt holds each phrase that follows.
expect_text() {
    local name=$1 phrase
    shift
    for phrase in "$@"; do
        reads "$name" "$phrase" ||
            fail "$name does not read \"$phrase\"; it reads: $(cat "$E2E_OUT/$name.txt")"
        ok "$name reads \"$phrase\""
    done
}

# Whether the banner `Panel5` (client area 8, 98, 337 x 41; navy text) shows in screenshot $1:
# no other control in its place draws in blue.
banner_shows() {
    [ "$(convert "$E2E_OUT/$1.png" -crop 337x41+8+98 +repage \
        -fx 'b > r + 0.25 && b > g + 0.25' -format '%[fx:maxima > 0]' info:)" = 1 ]
}

# The last date picker `EFecFin` (client area 173, 177, 89 x 21) in screenshot $1, as $2.png.
last_date_of() { convert "$E2E_OUT/$1.png" -crop 72x17+175+179 +repage "$E2E_OUT/$2.png"; }

# Fails when a window of the program other than window $1 shows (a message or error box), with
# what the box reads.
no_box_beside() {
    local id
    for id in $(visible_windows); do
        if [ "$id" != "$1" ]; then
            read_window "$id" unexpected-box
            fail "a box appeared: $(tr '\n' ' ' <"$E2E_OUT/unexpected-box.txt")"
        fi
    done
}

# Waits up to $2 seconds until the company connection asked for by connect_company has completed
# in window $1: no box is up, the banner is gone and the last date no longer shows the date
# stored with the window (connecting sets it to today; the database checks afterwards tell which
# day was used).
wait_for_connection() {
    local deadline=$((SECONDS + $2))
    while :; do
        no_box_beside "$1"
        shot "$1" connecting
        last_date_of connecting connecting-date
        if ! banner_shows connecting &&
            ! compare -metric AE "$E2E_OUT/connecting-date.png" "$E2E_OUT/stored-date.png" \
                null: 2>/dev/null; then
            # The box of a failure may have come up after the window was taken.
            no_box_beside "$1"
            ok "connected: no box, the banner is gone and the dates are set"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "the connection did not complete in $2 s"
        sleep 0.2
    done
}

# From the first date (where the focus starts, and where a company connection puts it): Tab to
# the server list, take its entry $1 (1 or 2) with the arrow key, type the user $2, the password
# $3 and the company $4, and Tab out of the company field, which connects. The dates as they show
# before are kept (stored-date.png) for wait_for_connection.
connect_company() {
    shot "$(xdotool getwindowfocus)" before-connect
    last_date_of before-connect stored-date
    keys Tab Tab Tab
    if [ "$1" -eq 2 ]; then keys Down; fi
    keys Tab
    type_text "$2"
    keys Tab
    type_text "$3"
    keys Tab
    type_text "$4"
    keys Tab
}

# From the first date: Tab to the prefix and type it.
set_prefix() {
    keys Tab
    type_text "$1"
}

# Whether the server list `Servidor` (client area 76, 65, 120 x 21) shows a text in screenshot
# $1: a pixel row through its text area that is not of one colour holds a character.
servidor_shows_entry() {
    local y
    for y in $(seq 70 80); do
        [ "$(convert "$E2E_OUT/$1.png" -crop "90x1+80+$y" +repage \
            -format '%[fx:standard_deviation > 0]' info:)" = 1 ] && return 0
    done
    return 1
}

# Waits up to $1 seconds for the program to end and checks its exit code against $2.
expect_exit() {
    wait_until "$1" eval '! program_running' ||
        fail "the program is still running $1 s later"
    local code=0
    wait "$program_pid" || code=$?
    program_pid=""
    [ "$code" -eq "$2" ] || fail "the program ended with exit code $code, not $2"
    ok "the program ended with exit code $code"
}

# Runs SQL on company 01's database, through the server with "server" as $1 (ISC_USER and
# ISC_PASSWORD log in), else with the embedded engine; prints the result rows without headings.
sql() {
    local location=$database
    local -a login=(-user SYSDBA)
    if [ "$1" = server ]; then location=$(server_host):$database; login=(); fi
    printf 'set heading off;\n%s\n' "$2" | isql-fb -q "${login[@]}" "$location" |
        sed -e 's/[[:space:]]\{1,\}/ /g' -e 's/^ //' -e 's/ $//' -e '/^$/d'
}

# Checks that SQL $2 on company 01's database ($1 as for sql) gives the rows $3; $4 says what.
expect_sql() {
    local rows
    rows=$(sql "$1" "$2") || fail "isql-fb could not run: $2"
    [ "$rows" = "$3" ] || fail "$4: \"$2\" gives \"$rows\", not \"$3\""
    ok "$4"
}

# Once leaving the company field of window $1 has asked for a connection: waits until it has
# completed, sets the prefix POS1 and presses F2. The program ends
# with exit code 0, having posted today's cash sales of POS1, and nothing else, to the journal of
# company 01's database (read as $2 says, as for sql).
post_pos1_once_connected() {
    wait_for_connection "$1" 60
    set_prefix POS1
    keys F2
    expect_exit 60 0
    expect_sql "$2" "select prefijo || '-' || numero from ventas where contabilizada = 'S' order by 1;" \
        $'POS1-1004\nPOS1-1005\nPOS1-1006' "today's cash sales of POS1 are posted, and nothing else"
    expect_sql "$2" "select count(*), sum(debito) - sum(credito) from diario;" "8 0.00" \
        "the journal holds their 8 lines, balanced"
}

# Skips the test (exit code 77), saying why.
skip() {
    echo "skipped: $*"
    exit 77
}

# Skips the test when the run started no Firebird server.
need_server() {
    if [ -z "${PARVELO_FIREBIRD_PORT:-}" ] || [ -z "${ISC_USER:-}" ] || [ -z "${ISC_PASSWORD:-}" ]; then
        skip "no Firebird server for the run (PARVELO_FIREBIRD_PORT, ISC_USER, ISC_PASSWORD)"
    fi
}
