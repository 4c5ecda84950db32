# What the kill scripts share, sourced by them: the build they run, the demo server on nginx, the
# sandbox's host folders and the comparison of what an install leaves. Expects root (the checkout)
# and work (the script's temporary folder) to be set; sets build, program, url and nginx_pid.

build="${KW_KILL_BUILD_DIR:-$root/build/run}"
if [[ ! -x "$build/src/app/kestrawin" || ! -x "$build/tools/kw_demo_server" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_SANITIZE=OFF -DKW_TESTS=OFF \
    -DKW_BENCH=OFF -DKW_WERROR=OFF >/dev/null
  cmake --build "$build" -j "${KW_RUN_JOBS:-$(nproc)}" --target kestrawin kw_demo_server >/dev/null
fi
program="$build/src/app/kestrawin"

# Writes the demo server's folder and serves it with nginx on a free loopback port.
start_demo_server() {
  local port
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
}

# The host folders of the sandbox ($1) as the program's environment names them, fonts from $2, in
# the array folders.
sandbox_folders() {
  local sandbox=$1 fonts=$2
  folders=(KW_HOME_DIR="$sandbox/home" KW_USER_DATA_DIR="$sandbox/home/.local/share" KW_COMMON_DATA_DIR="$sandbox/var"
    KW_DOCUMENTS_DIR="$sandbox/home/Documents" KW_COMMON_DOCUMENTS_DIR="$sandbox/common/Documents"
    KW_PROGRAM_FILES_DIR="$sandbox/opt" KW_COMMON_PROGRAM_FILES_DIR="$sandbox/usr/local/lib"
    KW_COMMON_MENU_DIR="$sandbox/usr/share/applications" KW_USER_MENU_DIR="$sandbox/home/.local/share/applications"
    KW_DESKTOP_DIR="$sandbox/home/Desktop" KW_COMMON_DESKTOP_DIR="$sandbox/common/Desktop" KW_SYSTEM_DIR="$sandbox/usr"
    KW_FONTS_DIR="$fonts" KW_MUSIC_DIR="$sandbox/home/Music" KW_VIDEOS_DIR="$sandbox/home/Videos"
    KW_PICTURES_DIR="$sandbox/home/Pictures")
}

new_sandbox() {
  local sandbox=$1
  rm -rf "$sandbox"
  mkdir -p "$sandbox"/{home/.local/share,home/Documents,var,opt,usr,tmp,common}
}

# Whether a run left what the reference left ($work/run.* against $work/reference.*) with exit code
# $1 and no temporary file in the sandbox ($2); prints the line of run $3, killed at $4.
judge_run() {
  local code=$1 sandbox=$2 run=$3 when=$4 leftovers
  leftovers=$(cd "$sandbox" && find . -name '.*' -type f ! -path './home/.local/*' ! -path './home/.vst3/*' -o \
    -name '*.tmp' -o -name '*~' | head -3)
  if [[ $code -eq 0 ]] && cmp -s "$work/run.files" "$work/reference.files" &&
    cmp -s "$work/run.documents" "$work/reference.documents" && [[ -z "$leftovers" ]]; then
    exact=$((exact + 1))
    echo "run $run: killed $when: exact"
  else
    echo "run $run: killed $when: DIFFERS (exit $code)"
    diff "$work/reference.files" "$work/run.files" | head -"${KW_KILL_DIFF_LINES:-5}" || true
    diff "$work/reference.documents" "$work/run.documents" | head -"${KW_KILL_DIFF_LINES:-5}" || true
    [[ -n "$leftovers" ]] && echo "  left behind: $leftovers"
  fi
  return 0
}
