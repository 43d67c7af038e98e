#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Gives the capture helper its one right, CAP_NET_RAW, for the members of one group, as Debian
# gives dumpcap's to the group "wireshark"; or, with --all-users, to every local user.
#
#   grantcapture.sh [--all-users] [--add-user USER] [--prefix DIR] [--owners] HELPER
#
# --owners: HELPER is the owners helper (vantrel-quilvane-owners), which gets CAP_BPF,
# CAP_NET_ADMIN and CAP_PERFMON instead, the same way and for the same group.
#
# For the group: the system group vqcapture is made if it is missing, HELPER becomes
# root:vqcapture with mode 0750 (no one else may run or read it), and only then gets the right,
# since a change of owner or group takes a file's capabilities away. --add-user adds USER to
# the group; a session USER opens afterwards has it.
# --all-users: HELPER becomes root:root, mode 0755, with the right: every user who can log in
# may read all the IPv4 traffic of every interface. Meant for a machine with one user.
# --prefix DIR reads and changes the user and group databases under DIR/etc instead of /etc
# (groupadd and usermod --prefix), for a scratch copy.
# Run as root by run.sh and by the install step. Exits 1 with the reason when a step fails.
set -euo pipefail

group=vqcapture
all_users=0
user=
prefix=
right=cap_net_raw=ep
usage() {
    echo "usage: $0 [--all-users] [--add-user USER] [--prefix DIR] [--owners] HELPER" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --all-users) all_users=1 ;;
    --add-user) [ $# -ge 2 ] || usage; user=$2; shift ;;
    --prefix) [ $# -ge 2 ] || usage; prefix=$2; shift ;;
    --owners) right=cap_net_admin,cap_perfmon,cap_bpf=ep ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
    esac
    shift
done
[ $# -eq 1 ] || usage
helper=$1

fail() {
    echo "grantcapture: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "only root can grant the capture right"
# The helper itself, never a file a link leads to.
[ -f "$helper" ] && [ ! -L "$helper" ] || fail "$helper is not a regular file"
if [ -n "$user" ] && ! [[ $user =~ ^[A-Za-z0-9_][A-Za-z0-9_.-]*\$?$ ]]; then
    fail "not a user name: $user"
fi

prefixed=()
[ -n "$prefix" ] && prefixed=(--prefix "$prefix")
# The group's number, from the local group database that groupadd writes (under --prefix, that
# copy's); empty when there is no such group.
group_id() {
    awk -F: -v name="$group" '$1 == name { print $3 }' "$prefix/etc/group"
}

if [ "$all_users" -eq 1 ]; then
    chown 0:0 "$helper"
    chmod 0755 "$helper"
    owner=0:0 mode=755
else
    gid=$(group_id)
    if [ -z "$gid" ]; then
        groupadd --system "${prefixed[@]}" "$group"
        gid=$(group_id)
        [ -n "$gid" ] || fail "the group $group could not be made"
        echo "Made the system group $group (gid $gid)."
    fi
    chown 0:"$gid" "$helper"
    chmod 0750 "$helper"
    owner=0:$gid mode=750
fi
# Last: a change of owner, group or contents after this would take the right away again.
setcap "$right" "$helper"

# Checked afterwards: a file swapped in under the name meanwhile must not keep the right.
if [ "$(stat -c '%u:%g %a' "$helper")" != "$owner $mode" ] ||
    ! getcap "$helper" | grep -q "$right"; then
    found="$(stat -c '%U:%G %a' "$helper") $(getcap "$helper")"
    setcap -r "$helper" 2>/dev/null || true
    fail "$helper does not hold what it was given ($found); its right is taken away"
fi

if [ "$all_users" -eq 1 ]; then
    echo "Capture right granted to $helper for every user: anyone who can log in on this"
    echo "machine can now read all the IPv4 traffic of its interfaces. Without --all-users"
    echo "only the members of the group $group can."
    exit 0
fi
if [ -n "$user" ]; then
    usermod "${prefixed[@]}" --append --groups "$group" "$user"
    echo "Added $user to the group $group; it counts in the sessions $user opens from now on."
fi
echo "Capture right granted to $helper for the members of the group $group only"
echo "(add a user with: usermod --append --groups $group USER, then that user logs in again)."
