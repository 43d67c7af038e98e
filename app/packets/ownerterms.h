// SPDX-License-Identifier: MIT
#pragma once

#include "filterterm.h"

// The display filter's terms on the column "Proceso", read from the owner of a row's flow:
//
//   proc=NAME  proc~TEXT   the process's name (any case), or a part of it
//   pid=N (or N-M)  < <= > >= N
//   user=NAME|UID          the socket's user, by name or number
//
// A row without an owner (ICMP, another machine's traffic, a file's rows with no comment)
// matches none of them, and so matches "not proc=..." and "proc!=...".
TRowTest ReadProcessTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadPidTerm(TFilterComparison comparison, QStringView value);
TRowTest ReadUserTerm(TFilterComparison comparison, QStringView value);
