#!/usr/bin/env bash
# ./run's refusals and the pieces of scripts/common.sh it stands on, without starting a cluster:
# no graphical session, --stop with nothing running, ports, a data folder the server cannot reach,
# missing packages without root or sudo. Each refusal is Spanish, non-zero, and creates nothing.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tst_run.XXXXXX")
trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT
fails=0

# check NAME EXPECTED-STATUS PATTERN COMMAND...: the command's status is non-zero (or zero) as said
# and its output matches PATTERN (grep -E); no English line of the tools.
check() {
  local name=$1 want=$2 pattern=$3; shift 3
  local out status
  out=$("$@" 2>&1)
  status=$?
  if { [ "$want" = fail ] && [ $status -eq 0 ]; } || { [ "$want" = ok ] && [ $status -ne 0 ]; }; then
    echo "FAIL: $name: exit $status"; echo "$out" | sed 's/^/    /'; fails=$((fails + 1)); return
  fi
  if ! grep -Eq "$pattern" <<<"$out"; then
    echo "FAIL: $name: no «$pattern» in:"; echo "$out" | sed 's/^/    /'; fails=$((fails + 1)); return
  fi
  if grep -Eiq "command not found|could not|cannot|permission denied|no such file" <<<"$out"; then
    echo "FAIL: $name: English text:"; echo "$out" | sed 's/^/    /'; fails=$((fails + 1)); return
  fi
  echo "PASS: $name"
}

# Without a display ./run stops before anything, whatever Qt platform names a screen. (Past that
# point a stand-in cmake ends it at once: no build, no cluster.)
mkdir "$tmp/bin"
printf '#!/bin/sh\nexit 97\n' >"$tmp/bin/cmake"
chmod +x "$tmp/bin/cmake"
for qpa in "" xcb wayland; do
  check "sin pantalla (QT_QPA_PLATFORM=$qpa)" fail "pantalla gráfica.*" \
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM="$qpa" TORNAK_DATA="$tmp/datos" PATH="$tmp/bin:$PATH" "$root/run"
done
rm "$tmp/bin/cmake"
check "sin pantalla: nada creado" ok "^$" find "$tmp" -mindepth 1 -not -path "$tmp/bin"

# --stop with no server of that folder running.
check "--stop sin servidor" fail "No había ningún servidor de Tornak en marcha con los datos en $tmp/datos/pgdata" \
  env TORNAK_DATA="$tmp/datos" "$root/run" --stop

# shellcheck source=scripts/common.sh
source "$root/scripts/common.sh"

# The throwaway server's port is in use; a free one is not.
if [ -n "${TORNAK_TEST_PORT:-}" ]; then
  check "puerto ocupado" ok "^$" port_in_use "$TORNAK_TEST_PORT"
  check "puerto libre" fail "^$" port_in_use "$(free_port)"
fi

# A data folder behind a door the server's user cannot pass is refused before it is made.
mkdir -m 500 "$tmp/cerrada"
check "carpeta inalcanzable" fail "no puede|no es de este usuario" pg_reachable "$tmp/cerrada/tk/pgdata"
check "carpeta inalcanzable: nada creado" ok "^$" find "$tmp/cerrada" -mindepth 1

# A user who is not root, on a machine without sudo: told to install as root, and which packages.
for tool in dpkg-query grep locale; do
  ln -s "$(command -v "$tool")" "$tmp/bin/$tool"
done
no_root() {
  id() { if [ "${1:-}" = -u ]; then echo 1000; else command id "$@"; fi; }
  PATH=$tmp/bin
  ensure_packages tornak-paquete-que-falta
}
check "sin root ni sudo" fail "como root.*tornak-paquete-que-falta|tornak-paquete-que-falta.*como root" no_root

[ $fails -eq 0 ] && echo "Todo bien." || echo "$fails fallaron."
exit $((fails > 0))
