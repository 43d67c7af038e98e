// SPDX-License-Identifier: MIT
#pragma once

// One seeded model run of a hex view: a shown, focused view, a series of random operations
// chosen from its state, each performed on the view and applied to the model, and after each
// the operation's promises and the invariants checked. The first divergence ends the run
// with a report that names the seed, the step, the last operations and how to replay them;
// the same seed gives the same operations again, up to any step.
#include "hexbytemodel.h"
#include "hexoperationgenerator.h"
#include "hexoperationrunner.h"
#include "hexviewuser.h"

#include <QString>

#include <deque>

class HexModelRun
{
public:
    struct Settings
    {
        quint32 seed = 1;
        int steps = 1000;
        int until = 0;      // stop after this step (a replay); 0 runs every step
        bool trace = false; // print each operation and the state after it
    };

    explicit HexModelRun(const Settings &settings);

    // Empty when every step agreed with the model, otherwise the report of the first
    // divergence.
    QString Run();
    int StepsRun() const { return stepsRun_; }
    // How often the run met the states that matter: insert mode, no data, a selection, the
    // empty selection, data past the read window, a full journal; edits and undos made.
    QString Coverage() const;

    // Data around the 64 KiB read window for every fourth seed, a few KB or less otherwise.
    static HexOperationGenerator::Profile ProfileOf(quint32 seed);

private:
    QString Report(int step,
                   const QStringList &failures,
                   const HexViewState &before,
                   const HexViewState &after) const;

    Settings settings_;
    HexViewUser user_;
    HexByteModel model_;
    HexOperationGenerator generator_;
    HexOperationRunner runner_;
    void Count(const HexViewState &after);

    std::deque<QString> history_;
    int stepsRun_ = 0;
    struct Counts
    {
        int insertMode = 0;
        int noData = 0;
        int selection = 0;
        int emptySelection = 0;
        int pastWindow = 0;
        int journalFull = 0;
        int cursorChecked = 0;
        int edits = 0;
        int undos = 0;
        int largestSize = 0;
    } counts_;
};
