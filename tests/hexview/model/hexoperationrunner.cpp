// SPDX-License-Identifier: MIT
#include "hexoperationrunner.h"

#include "hexeditexpectations.h"

#include "platform/exception.h"
#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>

namespace {

using Op = HexModelOperation;

constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;

Qt::KeyboardModifiers ModifierOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Shift;
    case Qt::Key_Control:
        return Ctrl;
    case Qt::Key_Alt:
        return Alt;
    default:
        return Qt::NoModifier;
    }
}

void Send(THexEditor &view,
          bool press,
          int key,
          Qt::KeyboardModifiers modifiers,
          const QString &text = QString())
{
    QTest::simulateEvent(&view, press, key, modifiers, text, false);
}

QString Compare(const char *what, int actual, int expected)
{
    return actual == expected ? QString()
                              : QStringLiteral("%1 %2, expected %3")
                                    .arg(QLatin1String(what))
                                    .arg(actual)
                                    .arg(expected);
}

} // namespace

HexOperationRunner::HexOperationRunner(THexEditor &view)
    : view_(view)
{
    SetMessageHook([this](const QString &text) { messages_ << text; });
}

HexOperationRunner::~HexOperationRunner()
{
    SetMessageHook(MessageHook());
}

QStringList HexOperationRunner::Perform(const HexModelOperation &op, HexByteModel &model)
{
    messages_.clear();
    cursor_.BeginStep();
    HexViewState pre;
    QString raised;
    std::optional<QString> raisedAlone; // by the control without a view
    // Each key event goes to the view, then to the model's control.
    auto send = [&](bool press, Qt::Key key, Qt::KeyboardModifiers m, const QString &text) {
        Send(view_, press, key, m, text);
        cursor_.KeyEvent(press, key, m, text, pre);
    };
    if (op.kind == Op::Key) {
        // The modifier keys go down first, as on a keyboard; Shift alone may already start a
        // selection gesture, so the state is read after them.
        const Qt::KeyboardModifiers m = op.modifiers;
        if (m & Shift)
            send(true, Qt::Key_Shift, Qt::NoModifier, QString());
        if (m & Ctrl)
            send(true, Qt::Key_Control, m & Shift, QString());
        if (m & Alt)
            send(true, Qt::Key_Alt, m & (Shift | Ctrl), QString());
        pre = HexViewState::Capture(view_);
        model.Apply(op, pre);
        send(true, op.key, m, op.text);
        // A modifier key is released while it is held, as the window system reports it.
        send(false, op.key, m | ModifierOf(op.key), op.text);
        if (m & Alt)
            send(false, Qt::Key_Alt, m & (Shift | Ctrl | Alt), QString());
        if (m & Ctrl)
            send(false, Qt::Key_Control, m & (Shift | Ctrl), QString());
        if (m & Shift)
            send(false, Qt::Key_Shift, m & Shift, QString());
    } else {
        pre = HexViewState::Capture(view_);
        model.Apply(op, pre);
        if (op.kind == Op::Click || op.kind == Op::DoubleClick || op.kind == Op::Drag) {
            Mouse(op);
        } else {
            raised = Call(op);
            raisedAlone = cursor_.Call(op);
        }
    }
    // Paints and the posted state-change messages run between the user's operations.
    QCoreApplication::processEvents();

    post_ = HexViewState::Capture(view_);
    QStringList failures;
    Expect(op, pre, post_, raised, model, failures);
    if (raisedAlone && *raisedAlone != raised)
        failures << QStringLiteral("the control without a view raised \"%1\", the view \"%2\"")
                        .arg(*raisedAlone, raised);
    // Every step's cursor, selection, bytes and journal are the control's that ran it without
    // a view, unless it could not follow the step.
    cursorChecked_ = cursor_.Known();
    if (cursor_.Known()) {
        const QString wrong = cursor_.Compare(post_);
        if (!wrong.isEmpty())
            failures << QStringLiteral("the view (first) and the control without a view differ: %1")
                            .arg(wrong);
    } else {
        cursor_.Follow(post_);
    }
    for (const QString &message : std::as_const(messages_))
        failures << QStringLiteral("the view showed the message \"%1\"").arg(message);
    return failures;
}

// The cell under a point as the grid maps it while the button is held: only points on the
// scrolling cells inside the view; none for the rest (the fixed columns, past the last row
// or column, outside the view), where the grid's tracking steps by its own rules.
std::optional<QPoint> HexOperationRunner::CellUnder(QPoint point) const
{
    if (!view_.viewport()->rect().contains(point))
        return std::nullopt;
    const QPoint cell = view_.MouseCoord(point.x(), point.y());
    if (cell.x() < 2 || cell.y() < 0)
        return std::nullopt;
    return cell;
}

// Each event goes to the view, then to the model's control, with the cell under the point as
// the view's geometry stood before the event (an earlier step or event may have scrolled it).
void HexOperationRunner::Mouse(const HexModelOperation &op)
{
    QWidget *viewport = view_.viewport();
    const QPoint at = op.points.front();
    const Qt::KeyboardModifiers modifiers = op.kind == Op::Click ? op.modifiers : Qt::NoModifier;
    const QPoint pressed = view_.MouseCoord(at.x(), at.y());
    QTest::mousePress(viewport, Qt::LeftButton, modifiers, at);
    cursor_.Press(pressed);
    if (op.kind == Op::DoubleClick) {
        // As the window system delivers one: press, release, double click, release.
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        cursor_.DoubleClick();
    }
    for (std::size_t i = 1; op.kind == Op::Drag && i < op.points.size(); ++i) {
        const std::optional<QPoint> cell = CellUnder(op.points[i]);
        QTest::mouseMove(viewport, op.points[i]);
        cursor_.Track(cell);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, op.points.back());
}

// Calls the public operation; the message of the failure it raised, if any.
QString HexOperationRunner::Call(const HexModelOperation &op)
{
    if (const auto raised = CallOn(view_, op))
        return *raised;
    try {
        switch (op.kind) {
        case Op::SetBytesPerColumn:
            view_.SetBytesPerColumn(op.value);
            break;
        case Op::Repaint:
            view_.viewport()->repaint();
            break;
        case Op::Scroll:
            view_.verticalScrollBar()->setValue(op.value);
            break;
        default:
            break;
        }
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

void HexOperationRunner::Expect(const HexModelOperation &op,
                                const HexViewState &pre,
                                const HexViewState &post,
                                const QString &raised,
                                const HexByteModel &model,
                                QStringList &failures)
{
    auto fail = [&](const QString &text) {
        if (!text.isEmpty())
            failures << text;
    };
    // A write that must fail raises its message and leaves everything as it was.
    auto refused = [&](const char *message) {
        if (raised != QLatin1String(message))
            fail(QStringLiteral("raised \"%1\", expected \"%2\"")
                     .arg(raised, QLatin1String(message)));
        if (!(post == pre))
            fail(QStringLiteral("a refused write changed (now / before) %1")
                     .arg(post.Differences(pre)));
    };
    auto raisedNothing = [&] {
        if (!raised.isEmpty())
            fail(QStringLiteral("raised \"%1\"").arg(raised));
    };
    auto unchangedBut = [&](HexViewState expected) {
        if (!(post == expected))
            fail(QStringLiteral("changed more than the setting (now / expected): %1")
                     .arg(post.Differences(expected)));
    };
    const bool valid = op.value >= 0 && op.value < pre.size;
    // Every move of the cursor scrolls its new cell into view (scrolling alone does not). A
    // replacement that leaves the cursor where its removal put it grows the grid after that
    // move, and nothing moves the cursor again: no promise there.
    const bool leftByRemoval = op.kind == Op::ReplaceSelection && post.anchor == -1;
    if ((post.col != pre.col || post.row != pre.row) && op.kind != Op::Scroll && !leftByRemoval
        && view_.CellRect(post.col, post.row).isEmpty())
        fail(QStringLiteral("the cursor moved to (%1, %2), which is not on screen (top row %3, "
                            "left column %4)")
                 .arg(post.col)
                 .arg(post.row)
                 .arg(post.topRow)
                 .arg(post.leftCol));

    switch (op.kind) {
    case Op::Key:
        if (op.key == Qt::Key_Insert
            && (op.modifiers == Qt::ShiftModifier || op.modifiers == Qt::ControlModifier)) {
            // The clipboard's keys (paste, copy) leave the mode alone.
            if (post.insertToggle != pre.insertToggle)
                fail(QStringLiteral("a clipboard key flipped the toggle"));
        } else if (op.key == Qt::Key_Insert) {
            // Every press flips the toggle and drops every change mark.
            if (post.insertToggle == pre.insertToggle)
                fail(QStringLiteral("Insert left the toggle at %1").arg(post.insertToggle));
            if (HexEditorProbe(view_).Document().MarkCount() != 0)
                fail(QStringLiteral("Insert left change marks"));
        }
        break;
    case Op::SetSelStart:
        if (!valid) {
            refused("Invalid SelStart");
            break;
        }
        raisedNothing();
        // No selection; the cursor on the byte's first digit, in the area it was in.
        fail(Compare("cursor on byte", post.position, op.value));
        fail(Compare("cursor in the character area", post.charArea, pre.charArea));
        fail(Compare("cursor on digit", post.digit, 0));
        fail(Compare("SelAnchor", post.anchor, -1));
        fail(Compare("Selecting", post.selecting, false));
        break;
    case Op::SetSelEnd: {
        if (!valid) {
            refused("Invalid SelEnd");
            break;
        }
        raisedNothing();
        // From the cursor's byte, which stays; in insert mode the cursor stands before its
        // byte, so the selection ends one short towards it.
        const int p = pre.position;
        const int v = op.value;
        int anchor = p;
        int first = std::min(p, v);
        int last = std::max(p, v);
        if (pre.insertMode && v > p)
            last = v - 1;
        if (pre.insertMode && v < p)
            anchor = last = p - 1;
        fail(Compare("cursor column", post.col, pre.col));
        fail(Compare("cursor row", post.row, pre.row));
        fail(Compare("SelFirst", post.first, first));
        fail(Compare("SelLast", post.last, last));
        fail(Compare("SelAnchor", post.anchor, anchor));
        fail(Compare("Selecting", post.selecting, false));
        break;
    }
    case Op::Undo:
        if (raised.isEmpty() != model.Undone().has_value())
            fail(QStringLiteral("Undo returned %1").arg(raised.isEmpty()));
        break;
    case Op::SetBytesPerLine: {
        if (op.value < 1 || op.value > 256) {
            refused("Invalid BytesPerLine argument");
            break;
        }
        raisedNothing();
        if (op.value == pre.bytesPerLine) {
            unchangedBut(pre);
            break;
        }
        // The cursor stays on its byte and area (on the first digit), the selection as it was.
        fail(Compare("BytesPerLine", post.bytesPerLine, op.value));
        fail(Compare("cursor on byte", post.position, pre.position));
        fail(Compare("cursor in the character area", post.charArea, pre.charArea));
        fail(Compare("cursor on digit", post.digit, 0));
        fail(Compare("SelFirst", post.first, pre.first));
        fail(Compare("SelLast", post.last, pre.last));
        fail(Compare("SelAnchor", post.anchor, pre.anchor));
        break;
    }
    case Op::SetBytesPerColumn: {
        if (op.value < 1) {
            refused("Invalid BytesPerColumn argument");
            break;
        }
        raisedNothing();
        HexViewState expected = pre;
        expected.bytesPerColumn = op.value;
        // New widths may hide or show the horizontal scroll bar, and the view scroll less far.
        expected.leftCol = post.leftCol;
        expected.topRow = post.topRow;
        unchangedBut(expected);
        break;
    }
    case Op::SetAllowInsertMode: {
        HexViewState expected = pre;
        expected.allowInsertMode = !pre.noSizeChange && op.flag;
        unchangedBut(expected);
        break;
    }
    case Op::SetNoSizeChange: {
        HexViewState expected = pre;
        expected.noSizeChange = op.flag;
        expected.allowInsertMode = !op.flag && pre.allowInsertMode;
        unchangedBut(expected);
        break;
    }
    case Op::SetSwapNibbles: {
        HexViewState expected = pre;
        expected.swapNibbles = op.flag;
        unchangedBut(expected);
        break;
    }
    case Op::Repaint:
    case Op::Scroll: {
        // Painting and scrolling change nothing but the part of the grid on screen.
        HexViewState expected = pre;
        expected.topRow = post.topRow;
        expected.leftCol = post.leftCol;
        unchangedBut(expected);
        break;
    }
    case Op::DeleteSelection:
    case Op::InsertBuffer:
    case Op::ReplaceSelection:
    case Op::AppendBuffer:
    case Op::DeleteAtCaret:
        raisedNothing();
        failures += HexEditExpectations::Check(op, pre, post, model);
        break;
    default:
        break;
    }
}
