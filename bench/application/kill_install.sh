#!/usr/bin/env bash
# Crash consistency of a silent install: kills `kestrawin /silent` with SIGKILL at random moments,
# runs it again to its end, and compares what is left with a run that was never interrupted: every
# file below the sandbox (size, MD5 and modification time; the log and the lock aside), the state
# documents and the settings files (the sandbox's own path taken out), and no temporary file.
# Prints one line per run and "N of M runs ended exact"; exits 1 unless all did.
#
#   bench/application/kill_install.sh [RUNS]     # default 50
#
# KW_KILL_BUILD_DIR names an optimised build tree holding kestrawin and kw_demo_server (default
# build/run, built as scripts/run builds it); KW_KILL_PAYLOAD the demo's sample bytes (default 24 MiB,
# so that a run lasts long enough to be hit while it downloads and installs); KW_KILL_SEED the
# random seed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-50}
RANDOM=${KW_KILL_SEED:-20261217}

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrawin-kill.XXXXXX")
nginx_pid=
cleanup() {
  [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. "$root/bench/application/kill_common.sh"
start_demo_server

# Runs the program in the sandbox ($1) with the arguments after it, in place of the (sub)shell
# that calls it, so that its process is the one a kill reaches.
run_in() {
  local sandbox=$1
  shift
  sandbox_folders "$sandbox" "$sandbox/usr/share/fonts"
  exec env -i PATH=/usr/bin:/bin KW_OPENER=/bin/true KW_SERVER="$url" TMPDIR="$sandbox/tmp" "${folders[@]}" \
    "$program" "$@"
}

# What a finished install leaves: one line per file, and the documents with the sandbox's path
# taken out.
describe() {
  local sandbox=$1
  (cd "$sandbox" && find . -type f ! -name log.txt ! -name '*.lock' -printf '%P\n' | LC_ALL=C sort |
    while IFS= read -r file; do
      # The package cache keeps its download times; the installed files carry the packages' times.
      format='%s %Y'
      [[ "$file" == home/.local/share/Tovarine/Downloader/* ]] && format='%s'
      printf '%s %s %s\n' "$(stat -c "$format" "$file" 2>/dev/null)" "$(md5sum <"$file" 2>/dev/null | cut -d' ' -f1)" "$file"
    done | sed "s|$sandbox|SANDBOX|g")
  local data="$sandbox/home/.local/share/Tovarine/Downloader"
  for document in "$data"/Uninstall/*.state "$data"/Settings*.xml; do
    [[ -f "$document" ]] || continue
    echo "== ${document#$sandbox/}"
    sed "s|$sandbox|SANDBOX|g" "$document"
  done
}

# The documents' own files differ in time and in digest where a path is inside; compare those by
# their normalised text instead.
reference="$work/reference"
new_sandbox "$reference"
start=$(date +%s%N)
(run_in "$reference" /silent) >/dev/null 2>&1 || { echo "the reference run failed"; exit 1; }
duration_ms=$(( ($(date +%s%N) - start) / 1000000 ))
describe "$reference" | grep -v -E '(\.state|Settings[A-Za-z]*\.xml|YINSTALLERDATABASE\.ybx)$' >"$work/reference.files"
describe "$reference" | sed -n '/^== /,$p' >"$work/reference.documents"
echo "Reference run: ${duration_ms} ms, $(wc -l <"$work/reference.files") files"

exact=0
for i in $(seq 1 "$runs"); do
  sandbox="$work/run"
  new_sandbox "$sandbox"
  delay=$(( RANDOM * 32768 + RANDOM ))
  delay=$(( delay % (duration_ms + 1) ))
  run_in "$sandbox" /silent >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  code=0
  (run_in "$sandbox" /silent) >/dev/null 2>&1 || code=$?
  describe "$sandbox" | grep -v -E '(\.state|Settings[A-Za-z]*\.xml|YINSTALLERDATABASE\.ybx)$' >"$work/run.files"
  describe "$sandbox" | sed -n '/^== /,$p' >"$work/run.documents"
  judge_run "$code" "$sandbox" "$i" "after ${delay} ms"
done
echo "$exact of $runs runs ended exact"
[[ $exact -eq $runs ]]
