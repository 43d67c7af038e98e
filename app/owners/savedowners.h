// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class TOwnerTracker;

// Gives the tracker the owners that a pcapng file's packet comments name ("proceso nombre
// (PID), usuario NOMBRE", as the monitor saves them), each for its datagram's flow and time.
// Comments of another form are left alone; a pcap file has none. Returns the owners taken.
int LoadSavedOwners(const QString &path, TOwnerTracker &tracker);
