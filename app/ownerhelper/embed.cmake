# SPDX-License-Identifier: MIT
# Writes the compiled eBPF object INPUT as a C++ header OUTPUT holding its bytes, so that the
# owners helper carries its programs inside itself and opens no file to load them.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ownerevents.bpf.c; do not edit.\n#pragma once\n#include <cstddef>\n"
     "alignas(8) static const unsigned char OwnerEventsObject[] = {\n${bytes}};\n"
     "static constexpr std::size_t OwnerEventsObjectSize = ${size};\n")
