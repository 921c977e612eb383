#!/bin/bash
# Runs COMMAND (a Windows test under Wine) against the demo service running here on Linux, with fresh data,
# its line core and a port of its own. Inside the Windows tests' session (windows-session.sh), whose network
# is private, it also gives this machine an address outside the private ranges, which smart mode sends
# through the line.
#   with-demo-service.sh COMMAND [ARGS...]
# NORVEL_DEMO_SERVICE names the demo service's executable (built by the Linux build); the source folder's
# xray-core/xray is its line core. NORVEL_DEMO_PORT fixes its port (a client that is not told where the
# service is finds it on the port of its build settings).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
service="${NORVEL_DEMO_SERVICE:-}"
if [ -z "$service" ] || [ ! -x "$service" ]; then
    echo "SKIPPED: NORVEL_DEMO_SERVICE does not name the demo service (scripts/test builds it in build/dev)"
    exit 77
fi
remote=198.51.100.7 # a documentation address: routed nowhere outside this private network
if [ -n "${NORVEL_WINDOWS_SESSION:-}" ]; then
    # Another test of the session may have added it already.
    if ! added=$(ip addr add "$remote/32" dev lo 2>&1) && [[ "$(ip addr show dev lo)" != *" $remote/"* ]]; then
        echo "with-demo-service: cannot add $remote to the loopback interface: $added" >&2
        ip addr show dev lo >&2
        exit 1
    fi
fi

log=$(mktemp)
"$service" --port "${NORVEL_DEMO_PORT:-0}" --memory --line-base-port 0 --core "$root/xray-core/xray" >"$log" 2>&1 &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; rm -f "$log"' EXIT
port=
for _ in $(seq 100); do
    port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log" | head -n 1)
    [ -n "$port" ] && break
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "with-demo-service: the demo service did not start:" >&2
    cat "$log" >&2
    exit 1
fi
export NORVEL_DEMO_URL="http://127.0.0.1:$port/ssr" NORVEL_REMOTE_ADDRESS="$remote"
status=0
"$@" || status=$?
[ "$status" = 0 ] || { echo "== demo service output"; cat "$log"; }
exit $status
