// SPDX-License-Identifier: MIT
#pragma once

#include "datagramsummary.h"

#include <string>

// The column "Info": one line of what a datagram is, in Spanish (UTF-8): "SYN · ven 65495 ·
// MSS 65495", "ACK · 1448 bytes", "solicitud de eco id 0x1c46 sec 3", "consulta DNS A
// ejemplo.org", "respuesta DNS A ejemplo.org → 93.184.216.34", "fragmento, desplazamiento
// 1480", and "suma de control incorrecta" (or the first other problem) where there is one.
std::string InfoText(const TDatagramSummary &summary);
// The same, appended to `info` (for a caller that keeps one string from row to row).
void AppendInfoText(std::string &info, const TDatagramSummary &summary);

// The Spanish name of a problem, as Info ends with it.
const char *ProblemName(TFieldProblem problem);
