// SPDX-License-Identifier: MIT
#include "hexmodelrun.h"

#include "hexinvariants.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>

namespace {

// Drives one run: it shows an empty view, checks it, then repeats capture, choose, perform and
// check until a step fails or the steps run out. The generator chooses from the state before the
// step, the runner performs the operation on both the view and the model, and the invariants then
// compare the two. The model lives through the whole run, so a divergence would spread into later
// steps, and Run returns at the first. The last 12 operations are kept for its report.
constexpr std::size_t HistoryLength = 12;

QTextStream &Err()
{
    static QTextStream err(stderr);
    return err;
}

} // namespace

HexOperationGenerator::Profile HexModelRun::ProfileOf(quint32 seed)
{
    return seed % 4 == 0 ? HexOperationGenerator::Large : HexOperationGenerator::Small;
}

// The generator and the runner are given the editor that user_ owns, so user_ must stay declared
// before them in the class: members are built in declaration order.
HexModelRun::HexModelRun(const Settings &settings)
    : settings_(settings)
    , generator_(settings.seed, ProfileOf(settings.seed), *user_.editor)
    , runner_(*user_.editor)
{}

QString HexModelRun::Run()
{
    // Nothing is ever copied in a run, so Shift+Insert pastes nothing and changes nothing.
    QGuiApplication::clipboard()->clear();
    // Between 4 and 10 rows on screen, so that paging differs from seed to seed.
    if (!user_.Show(QByteArray(), 4 + int(settings_.seed % 7)))
        return QStringLiteral("seed %1: the view could not be shown and focused")
            .arg(settings_.seed);
    THexEditor &view = *user_.editor;
    // The untouched view is checked against the empty model first, so a fault that is there from
    // the start is reported as step 0 and not blamed on the first operation.
    const HexViewState start = HexViewState::Capture(view);
    QStringList failures = HexInvariants::Check(view, model_, start);
    if (!failures.isEmpty())
        return Report(0, failures, start, start);

    // A replay can shorten a run but not lengthen it: until 50 of 1000 steps stops after 50, until
    // 2000 after 1000.
    const int last
        = settings_.until > 0 ? std::min(settings_.until, settings_.steps) : settings_.steps;
    for (int step = 1; step <= last; ++step) {
        const HexViewState before = HexViewState::Capture(view);
        const HexModelOperation op = generator_.Next(before);
        // Recorded before the operation is performed, so the failing step is the last line of the
        // report's history.
        history_.push_back(QStringLiteral("step %1: %2").arg(step).arg(op.Describe()));
        if (history_.size() > HistoryLength)
            history_.pop_front();

        // Perform replaces the failures and the invariants add to them, so the order matters. It
        // also brings the model up to date, without which the invariants would compare the new
        // view with the old model.
        failures = runner_.Perform(op, model_);
        const HexViewState &after = runner_.After();
        failures += HexInvariants::Check(view, model_, after);
        stepsRun_ = step;
        // Counted and traced before the failures are looked at, so the diverging step is included
        // in both.
        Count(after);
        if (settings_.trace)
            Err() << history_.back() << "\n    " << after.Describe() << Qt::endl;
        if (!failures.isEmpty())
            return Report(step, failures, before, after);
    }
    return QString();
}

// The flags add 0 or 1 for each step, while edits adds the number of records the step put in the
// journal. Data of exactly 65536 bytes still fits the read window and is not counted as past it.
void HexModelRun::Count(const HexViewState &after)
{
    Counts &c = counts_;
    c.insertMode += after.insertMode;
    c.noData += after.size == 0;
    c.selection += after.SelLength() > 0;
    c.emptySelection += after.anchor != -1 && after.first == after.last + 1;
    c.pastWindow += after.size > 65536;
    c.journalFull += after.undoCount == HexByteModel::JournalLimit;
    c.cursorChecked += runner_.CursorChecked();
    c.edits += model_.Added();
    c.undos += model_.Undone().has_value();
    c.largestSize = std::max(c.largestSize, after.size);
}

QString HexModelRun::Coverage() const
{
    // Dividing a count by a hundredth of the steps gives a percentage: 250 of 1000 steps is 250 /
    // 10 = 25.0. At least one step is assumed, so a run that failed before its first step does not
    // divide by zero.
    const double steps = std::max(stepsRun_, 1) / 100.0;
    return QStringLiteral("insert mode %1%, no data %2%, a selection %3%, the empty selection "
                          "%4%, past 64 KiB %5%, journal full %6%; %7 edits journalled, %8 undone; "
                          "at most %9 bytes; cursor checked after %10% of the steps")
        .arg(counts_.insertMode / steps, 0, 'f', 1)
        .arg(counts_.noData / steps, 0, 'f', 1)
        .arg(counts_.selection / steps, 0, 'f', 1)
        .arg(counts_.emptySelection / steps, 0, 'f', 1)
        .arg(counts_.pastWindow / steps, 0, 'f', 1)
        .arg(counts_.journalFull / steps, 0, 'f', 1)
        .arg(counts_.edits)
        .arg(counts_.undos)
        .arg(counts_.largestSize)
        .arg(counts_.cursorChecked / steps, 0, 'f', 1);
}

// For a failure at step 0 both states are the starting one and the history is empty.
QString HexModelRun::Report(int step,
                            const QStringList &failures,
                            const HexViewState &before,
                            const HexViewState &after) const
{
    QString report;
    QTextStream out(&report);
    out << "seed " << settings_.seed << " diverged from the model at step " << step << ":\n";
    for (const QString &failure : failures)
        out << "  - " << failure << "\n";
    out << "  before: " << before.Describe() << "\n";
    out << "  after:  " << after.Describe() << "\n";
    out << "  last operations:\n";
    for (const QString &line : history_)
        out << "    " << line << "\n";
    out << "  replay: tst_hexmodel --seed " << settings_.seed << " --until " << step
        << " --trace   (or VQ_HEXMODEL_SEEDS=" << settings_.seed << " VQ_HEXMODEL_UNTIL=" << step
        << " VQ_HEXMODEL_TRACE=1)";
    return report;
}
