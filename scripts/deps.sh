# SPDX-License-Identifier: MIT
# Shared by run.sh and test.sh: make sure the Debian packages a step needs are installed.
# As root they are installed with apt-get; otherwise the missing ones are named and the
# script stops, since nothing can be built without them.

vq_missing_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    printf '%s\n' "${missing[@]}"
}

vq_ensure_packages() {
    local missing
    mapfile -t missing < <(vq_missing_packages "$@" | sed '/^$/d')
    [ "${#missing[@]}" -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "These Debian packages are missing; install them as root and run again:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

# What building and running the program needs; qt6-translations-l10n gives Qt's own dialog
# texts in Spanish; libbpf-dev and clang build the owners helper and its eBPF programs; netbase
# gives /etc/services, the names of the ports the decoder shows.
VQ_BUILD_PACKAGES=(build-essential cmake pkg-config qt6-base-dev libpcap-dev libcap-dev fonts-liberation
                   qt6-translations-l10n libbpf-dev clang netbase)
