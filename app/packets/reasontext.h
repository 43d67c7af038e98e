// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The reasons libpcap and the system give for the failures a user meets, in Spanish: a filter
// libpcap cannot read, a file that is no capture or is cut short, no such file, no right to it
// or to capture. One table holds the English texts (as libpcap and strerror word them) and
// their Spanish; a reason it holds comes back as "Spanish — original", the original without a
// path that leads it, and any other reason as it came. The window and the console mode show
// the same text.
QString SpanishReason(const QString &original);
