#!/usr/bin/env bash
# The AVX2 and AVX-512 units must define no weak (inline or template) symbol: the linker may pick any
# unit's copy of such a symbol for every caller, so one compiled with wide instructions could end up
# running on a processor that only has SSE2.
set -euo pipefail
objects=()
for object in "$@"; do
  case "$object" in *_avx2.cpp.o|*_avx512.cpp.o) objects+=("$object") ;; esac
done
status=0
for object in "${objects[@]}"; do
  # The exception personality reference is data every unit carries, not code.
  weak=$(nm -C --defined-only "$object" | awk '$2 ~ /^[WVuw]$/ && $3 !~ /^DW.ref./' || true)
  if [[ -n "$weak" ]]; then
    echo "weak symbols in $(basename "$object"):"
    echo "$weak" | head -20
    status=1
  fi
done
echo "${#objects[@]} wide units checked"
exit $status
