#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the monitor for run.sh; as root, never with root's rights:
# - run through sudo, it runs as the user who called sudo (SUDO_USER), with that user's groups
#   read afresh from the group database (so a group just joined counts without a new login),
#   home folder and private runtime folder, and no capability;
# - run by a root who logged in directly, it runs as root without any capability, and cannot
#   regain one (the "noroot" security bits), saying so;
# - run by any other user, it just starts the program.
#
#   startwindow.sh PROGRAM [ARGUMENT...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [ARGUMENT...]" >&2; exit 2; }
program=$1
shift

if [ "$(id -u)" -ne 0 ]; then
    exec "$program" "$@"
fi

user=${SUDO_USER:-}
if [ -n "$user" ] && [ "$user" != root ]; then
    # The name only ever goes to a command as one argument; still, it must be one.
    if ! [[ $user =~ ^[A-Za-z0-9_][A-Za-z0-9_.-]*\$?$ ]] || ! entry=$(getent passwd "$user"); then
        echo "SUDO_USER ($user) is no user of this machine: the window is not started." >&2
        exit 1
    fi
    IFS=: read -r _ _ uid gid _ home _ <<<"$entry"
    if [ "$uid" -ne 0 ]; then
        export HOME=$home USER=$user LOGNAME=$user
        # Root's runtime folder, or none; the user's own when it has one.
        unset XDG_RUNTIME_DIR
        runtime=/run/user/$uid
        if [ -d "$runtime" ] && [ ! -L "$runtime" ] && [ "$(stat -c %u "$runtime")" = "$uid" ]; then
            export XDG_RUNTIME_DIR=$runtime
        fi
        echo "Starting the window as $user." >&2
        exec setpriv --reuid="$uid" --regid="$gid" --init-groups --inh-caps=-all \
            --ambient-caps=-all -- "$program" "$@"
    fi
fi

echo "Starting the window as root, without any capability: root logged in directly, so there" >&2
echo "is no user to start it as (run ./run.sh through sudo to start it as yourself)." >&2
# Root holds every capability and would pass them all to the window: it starts without any,
# and cannot regain them; the helper it starts still gets its one right from its file.
exec setpriv --securebits=+noroot,+noroot_locked --inh-caps=-all --ambient-caps=-all \
    -- "$program" "$@"
