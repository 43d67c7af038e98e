#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The house rules a machine checks, run by ./test.sh before it builds:
# - every C++ file is formatted as .clang-format says (clang-format --dry-run);
# - every layer includes only the layers below it, and the layers built on Qt Core include no
#   Qt Gui or Widgets header. The build fails on most such includes by itself (each layer's
#   include root holds only what it links); this names the file and line at once, and also
#   catches an include that reaches its header by a relative path.
# Exits 1, listing what breaks a rule; 0 when nothing does.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
fail() {
    echo "checkrules: $*" >&2
    status=1
}

if command -v clang-format >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
    if ! clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/checkrules.$$; then
        fail "these files differ from .clang-format (run clang-format -i on them):"
        grep -o '^[^:]*:' /tmp/checkrules.$$ | sort -u | sed 's/:$//; s/^/    /' >&2
    fi
    rm -f /tmp/checkrules.$$
else
    fail "clang-format is not installed"
fi

qt_core=$(pkg-config --variable=includedir Qt6Core 2>/dev/null)/QtCore
[ -d "$qt_core" ] || qt_core=/usr/include/x86_64-linux-gnu/qt6/QtCore

# check_layer FOLDER CORE_ONLY ALLOWED_PREFIX...: quoted includes with a folder must name one of
# the allowed folders; with CORE_ONLY=1, every <Q...> header must be one of Qt Core's.
check_layer() {
    local folder=$1 core_only=$2
    shift 2
    local allowed=" $* "
    local file line target
    while IFS= read -r hit; do
        file=${hit%%:*}
        line=${hit#*:}
        line=${line%%:*}
        target=$(sed -n "${line}p" "$file" | sed -E 's/^#include "([^"]*)".*/\1/')
        case $target in
        */*)
            if [[ $target == ..* ]] || [[ $allowed != *" ${target%%/*} "* ]]; then
                fail "$file:$line includes \"$target\", outside what $folder may use (${*})"
            fi
            ;;
        esac
    done < <(grep -n '^#include "' "$folder"/*.cpp "$folder"/*.h 2>/dev/null | cut -d: -f1,2)
    if [ "$core_only" = 1 ]; then
        while IFS= read -r hit; do
            file=${hit%%:*}
            target=$(echo "$hit" | sed -E 's/.*#include <([^>]*)>.*/\1/')
            [ -e "$qt_core/${target#QtCore/}" ] ||
                fail "${hit%%:#*}: <$target> is not a Qt Core header; $folder is built on Qt Core alone"
        done < <(grep -n '^#include <Q' "$folder"/*.cpp "$folder"/*.h 2>/dev/null)
    fi
}

check_layer platform 0 platform
check_layer hexview 0 platform hexview
check_layer app/capture 1 platform capture
check_layer app/owners 1 platform capture owners
check_layer app/packets 1 platform capture owners packets
check_layer app/packets/decoding 1 platform capture packets
check_layer app/console 1 platform capture owners packets console
check_layer app/window 0 platform hexview capture owners packets window
check_layer app/privileged 1 privileged
if grep -n '^#include <Q' app/privileged/*.cpp app/privileged/*.h >/dev/null 2>&1; then
    fail "the helpers' shared start-up includes Qt: $(grep -ln '^#include <Q' app/privileged/*)"
fi
check_layer app/helper 1 capture privileged
if grep -n '^#include <Q' app/helper/*.cpp >/dev/null 2>&1; then
    fail "the capture helper includes Qt: $(grep -ln '^#include <Q' app/helper/*.cpp)"
fi
check_layer app/ownerhelper 1 owners privileged
if grep -n '^#include <Q' app/ownerhelper/*.cpp >/dev/null 2>&1; then
    fail "the owners helper includes Qt: $(grep -ln '^#include <Q' app/ownerhelper/*.cpp)"
fi
if grep -n '^#include "owners/' app/ownerhelper/*.cpp | grep -v 'owners/ownerprotocol.h"' >/dev/null; then
    fail "the owners helper includes more of the owners layer than its protocol"
fi

exit $status
