#!/usr/bin/env bash
# Crash consistency of an install started from the main window: on a private Xvfb, selects every
# plug-in with "Select all" and clicks "INSTALL / CHANGE" through xdotool, kills the program with
# SIGKILL at a random moment of the job, then lets `kestrawin /silent` finish it, and compares what
# is left with the same steps never interrupted (the window's job run to its end, its message and
# the window closed, then the same silent run): every file below the sandbox (size, MD5 and
# modification time; the log and the lock aside), the state documents and the settings files (the
# sandbox's own path taken out), and no temporary file.
# Prints one line per run and "N of M runs ended exact"; exits 1 unless all did.
#
#   bench/application/kill_window_install.sh [RUNS]     # default 30
#
# KW_KILL_BUILD_DIR names a build tree holding kestrawin and kw_demo_server (default build/run, built
# as scripts/run builds it; a sanitized test tree works too, more slowly); KW_KILL_PAYLOAD the demo's
# sample bytes (default 24 MiB); KW_KILL_SEED the random seed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-30}
RANDOM=${KW_KILL_SEED:-20261218}

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrawin-killwindow.XXXXXX")
nginx_pid=
xvfb_pid=
program_pid=
cleanup() {
  [[ -n "$program_pid" ]] && kill -KILL "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$root/bench/application/kill_common.sh"
start_demo_server

# A private X server on a display number it picks itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 500); do [[ -s "$work/display" ]] && break; sleep 0.02; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start"; exit 1; }
display=":$(head -1 "$work/display")"

# Runs the program in the sandbox ($1) with the arguments after it, in place of the (sub)shell
# that calls it, so that its process is the one a kill reaches. The window needs the machine's
# fonts; the silent runs get the same folder so that both see one home.
run_in() {
  local sandbox=$1
  shift
  sandbox_folders "$sandbox" /usr/share/fonts
  exec env -i PATH=/usr/bin:/bin DISPLAY="$display" KW_OPENER=/bin/true KW_SERVER="$url" TMPDIR="$sandbox/tmp" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} "${folders[@]}" \
    "$program" "$@"
}

data_of() { echo "$1/home/.local/share/Tovarine/Downloader"; }

# Waits (bounded: $2 tenths of a second) until the log of the sandbox ($1) holds the line ($3).
wait_for_log() {
  local log
  log="$(data_of "$1")/log.txt"
  for _ in $(seq 1 "$2"); do
    [[ -f "$log" ]] && tr -d '\r' <"$log" | grep -q -F -- "$3" && return 0
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The main window's caption, the name its X window carries.
main_title='Download & Install plugins and addons for Tovarine plugins'

# The id of the program's window with that exact name; waits up to $2 tenths of a second.
find_window() {
  for _ in $(seq 1 "$2"); do
    local id
    id=$(DISPLAY="$display" xdotool search --name "^$1\$" 2>/dev/null | head -1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A click at a point of the window (its own coordinates).
click() { DISPLAY="$display" xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Starts the window in the sandbox ($1) and, once its start-up is done, selects every plug-in and
# starts the install. The layout is the main window's first-start size: "Select all" at the right
# of the plug-in tab, "INSTALL / CHANGE" below the list.
start_window_install() {
  local sandbox=$1 window
  run_in "$sandbox" >/dev/null 2>&1 &
  program_pid=$!
  window=$(find_window "$main_title" 1200) || return 1
  wait_for_log "$sandbox" 1200 "Kestrawin GUI created successfully." || return 1
  eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$window")"
  for _ in 1 2 3; do
    # The first click on the window just shown may only make it the active one: "Select all" is
    # clicked again (it only selects), so that the install never starts with nothing selected.
    click "$window" $((WIDTH - 58)) 141
    sleep 0.5
    click "$window" $((WIDTH - 58)) 141
    click "$window" 256 $((HEIGHT - 119))
    wait_for_log "$sandbox" 100 "InitializePkgsProgress()" && return 0
  done
  return 1
}

# Ends a window run once its job has finished (job_end: when its message appeared): the message is
# closed, then the window with "Close". A click that comes before a window takes input is sent again;
# every wait is bounded.
close_window_run() {
  local message window closed=0
  message=$(find_window Information 6000) || return 1
  job_end=$(date +%s%N)
  eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$message")"
  for _ in $(seq 1 20); do
    click "$message" $((WIDTH / 2)) $((HEIGHT - 27))
    sleep 0.5
    DISPLAY="$display" xdotool search --name '^Information$' >/dev/null 2>&1 || { closed=1; break; }
  done
  [[ $closed -eq 1 ]] || return 1
  window=$(find_window "$main_title" 100) || return 1
  eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$window")"
  for attempt in $(seq 1 600); do
    if (( attempt % 50 == 1 )); then
      DISPLAY="$display" xdotool mousemove --window "$window" 0 0 2>/dev/null || true
      click "$window" $((WIDTH / 2)) $((HEIGHT - 26)) 2>/dev/null || true
    fi
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    return 1
  fi
  local code=0
  wait "$program_pid" || code=$?
  program_pid=
  return "$code"
}

# What a finished install leaves: one line per file, and the documents with the sandbox's path
# taken out.
describe() {
  local sandbox=$1
  (cd "$sandbox" && find . -type f ! -name log.txt ! -name '*.lock' -printf '%P\n' | LC_ALL=C sort |
    while IFS= read -r file; do
      # The package cache keeps its download times, and the files the window writes at its start
      # (the font caches, the graphics settings, the shipped styles) the start's time; the installed
      # files carry the packages' times.
      format='%s %Y'
      [[ "$file" == home/.local/share/Tovarine/Downloader/* || "$file" =~ ^home/.local/share/Tovarine/[^/]*$ ||
        "$file" == var/Tovarine/* ]] && format='%s'
      printf '%s %s %s\n' "$(stat -c "$format" "$file" 2>/dev/null)" "$(md5sum <"$file" 2>/dev/null | cut -d' ' -f1)" "$file"
    done | sed "s|$sandbox|SANDBOX|g")
  local data
  data=$(data_of "$sandbox")
  for document in "$data"/Uninstall/*.state "$data"/Settings*.xml "$(dirname "$data")"/*.xml; do
    [[ -f "$document" ]] || continue
    echo "== ${document#$sandbox/}"
    sed "s|$sandbox|SANDBOX|g" "$document"
  done
}

# The documents' own files (the state documents, the settings files, the program's own settings
# beside the data folder) differ in time and in digest where a path is inside; compare those by
# their normalised text instead.
record() {
  describe "$1" | grep -v -E '(\.state|Settings[A-Za-z]*\.xml|YINSTALLERDATABASE\.ybx|Tovarine/[^/]*\.xml)$' >"$2.files"
  describe "$1" | sed -n '/^== /,$p' >"$2.documents"
}

reference="$work/reference"
new_sandbox "$reference"
start_window_install "$reference" || { echo "the reference window run did not start its install"; exit 1; }
start=$(date +%s%N)
close_window_run || { echo "the reference window run failed"; exit 1; }
duration_ms=$(( (job_end - start) / 1000000 ))
(run_in "$reference" /silent) >/dev/null 2>&1 || { echo "the reference silent run failed"; exit 1; }
record "$reference" "$work/reference"
echo "Reference run: job of ${duration_ms} ms from the click, $(wc -l <"$work/reference.files") files"

exact=0
for i in $(seq 1 "$runs"); do
  sandbox="$work/run"
  new_sandbox "$sandbox"
  if ! start_window_install "$sandbox"; then
    echo "run $i: the window did not start its install"
    kill -KILL "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    continue
  fi
  delay=$(( (RANDOM * 32768 + RANDOM) % (duration_ms + 1) ))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -KILL "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
  code=0
  (run_in "$sandbox" /silent) >/dev/null 2>&1 || code=$?
  record "$sandbox" "$work/run"
  judge_run "$code" "$sandbox" "$i" "${delay} ms after the click"
done
echo "$exact of $runs runs ended exact"
[[ $exact -eq $runs ]]
