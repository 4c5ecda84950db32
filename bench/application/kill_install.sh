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
build="${KW_KILL_BUILD_DIR:-$root/build/run}"
if [[ ! -x "$build/src/app/kestrawin" || ! -x "$build/tools/kw_demo_server" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_SANITIZE=OFF -DKW_TESTS=OFF \
    -DKW_BENCH=OFF -DKW_WERROR=OFF >/dev/null
  cmake --build "$build" -j "${KW_RUN_JOBS:-$(nproc)}" --target kestrawin kw_demo_server >/dev/null
fi
program="$build/src/app/kestrawin"
RANDOM=${KW_KILL_SEED:-20261217}

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrawin-kill.XXXXXX")
nginx_pid=
cleanup() {
  [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
url="http://127.0.0.1:$port"
"$build/tools/kw_demo_server" "$work/server" "$url" "${KW_KILL_PAYLOAD:-25165824}" >/dev/null
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 128; }
http {
  access_log off;
  default_type application/octet-stream;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.1:$port; root $work/server; }
}
CONF
/usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
nginx_pid=$!
for _ in $(seq 1 500); do curl -s -o /dev/null "$url/download/ConnectionTest.pkgm" && break; sleep 0.02; done

# Runs the program in the sandbox ($1) with the arguments after it, in place of the (sub)shell
# that calls it, so that its process is the one a kill reaches.
run_in() {
  local sandbox=$1
  shift
  exec env -i PATH=/usr/bin:/bin KW_OPENER=/bin/true KW_SERVER="$url" TMPDIR="$sandbox/tmp" \
    KW_HOME_DIR="$sandbox/home" KW_USER_DATA_DIR="$sandbox/home/.local/share" KW_COMMON_DATA_DIR="$sandbox/var" \
    KW_DOCUMENTS_DIR="$sandbox/home/Documents" KW_COMMON_DOCUMENTS_DIR="$sandbox/common/Documents" \
    KW_PROGRAM_FILES_DIR="$sandbox/opt" KW_COMMON_PROGRAM_FILES_DIR="$sandbox/usr/local/lib" \
    KW_COMMON_MENU_DIR="$sandbox/usr/share/applications" KW_USER_MENU_DIR="$sandbox/home/.local/share/applications" \
    KW_DESKTOP_DIR="$sandbox/home/Desktop" KW_COMMON_DESKTOP_DIR="$sandbox/common/Desktop" KW_SYSTEM_DIR="$sandbox/usr" \
    KW_FONTS_DIR="$sandbox/usr/share/fonts" KW_MUSIC_DIR="$sandbox/home/Music" KW_VIDEOS_DIR="$sandbox/home/Videos" \
    KW_PICTURES_DIR="$sandbox/home/Pictures" "$program" "$@"
}

new_sandbox() {
  local sandbox=$1
  rm -rf "$sandbox"
  mkdir -p "$sandbox"/{home/.local/share,home/Documents,var,opt,usr,tmp,common}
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
  leftovers=$(cd "$sandbox" && find . -name '.*' -type f ! -path './home/.local/*' ! -path './home/.vst3/*' -o \
    -name '*.tmp' -o -name '*~' | head -3)
  if [[ $code -eq 0 ]] && cmp -s "$work/run.files" "$work/reference.files" &&
    cmp -s "$work/run.documents" "$work/reference.documents" && [[ -z "$leftovers" ]]; then
    exact=$((exact + 1))
    echo "run $i: killed after ${delay} ms: exact"
  else
    echo "run $i: killed after ${delay} ms: DIFFERS (exit $code)"
    diff "$work/reference.files" "$work/run.files" | head -5 || true
    diff "$work/reference.documents" "$work/run.documents" | head -5 || true
    [[ -n "$leftovers" ]] && echo "  left behind: $leftovers"
  fi
done
echo "$exact of $runs runs ended exact"
[[ $exact -eq $runs ]]
