// SPDX-License-Identifier: MIT
#pragma once

// The process's resident memory and its peak, from /proc/self/status, in MiB.
#include "benchstep.h"

inline double ResidentMiB()
{
    return StatusKiB("VmRSS") / 1024.0;
}

inline double PeakResidentMiB()
{
    return StatusKiB("VmHWM") / 1024.0;
}
