// SPDX-License-Identifier: MIT
// The hex view's caret read as pixels: its three shapes at the current cell while the view has
// the focus, none without it, the shape following insert mode, and the caret after scrolling.
// A picture of the focused view is compared with one of the unfocused view: the caret is
// where they differ, apart from the frame on the cursor's byte in the other area.
#include "hexviewuser.h"

#include <QStyleHints>

using Cell = QPoint;

class TestHexCaret : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shapes_data();
    void shapes();
    void shapeChangesWhileFocused();
    void onlyWhileFocused();
    void afterScrolling();
    void onEmptyData();
};

namespace {

// The caret's rectangle for a style, relative to its cell's top-left corner.
QRect ShapeRect(const THexEditor &editor, TCaretStyle style)
{
    const int w = editor.CharWidth();
    const int h = editor.RowHeight();
    switch (style) {
    case csFull:
        return QRect(0, 0, w, h - 2);
    case csLeftLine:
        return QRect(0, 0, 2, h - 2);
    case csBottomLine:
        return QRect(0, h - 4, w, 2);
    }
    return {};
}

// Checks that `focused` differs from `unfocused` exactly by the caret `shape` (in viewport
// pixels) combined by exclusive-or with the inverse of the frame colour, and nowhere else
// except inside `frameCell`.
bool ShowsCaret(const HexViewUser &view,
                const QImage &focused,
                const QImage &unfocused,
                const QRect &shape,
                const QRect &frameCell)
{
    const QColor frame = ColorToRGB(view.editor->Colors().CursorFrame(), view.editor->palette());
    const QRgb xorMask = ~frame.rgb() & 0xFFFFFF;
    int overWhite = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (frameCell.contains(x, y))
                continue;
            const QRgb before = unfocused.pixel(x, y) & 0xFFFFFF;
            const QRgb after = focused.pixel(x, y) & 0xFFFFFF;
            const QRgb expected = shape.contains(x, y) ? before ^ xorMask : before;
            if (after != expected) {
                qWarning("pixel (%d, %d): %06x, expected %06x", x, y, after, expected);
                return false;
            }
            overWhite += shape.contains(x, y) && before == 0xFFFFFF;
        }
    }
    // Over the white background the shape shows in the frame colour itself.
    return overWhite > 0 && (0xFFFFFF ^ xorMask) == (frame.rgb() & 0xFFFFFF);
}

} // namespace

void TestHexCaret::initTestCase()
{
    QGuiApplication::styleHints()->setCursorFlashTime(0); // a caret that does not blink
}

// The style is set while the view has no focus: that only stores it, and the next focus
// builds the shape.
void TestHexCaret::shapes_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("full block") << int(csFull);
    QTest::newRow("left bar") << int(csLeftLine);
    QTest::newRow("bottom bar") << int(csBottomLine);
}

void TestHexCaret::shapes()
{
    QFETCH(int, style);
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(40)));
    view.Place(Cell(13, 1)); // byte 21's second digit
    QVERIFY(view.Unfocus());
    const QImage unfocused = view.Picture();
    const TCaretStyle other = style == csFull ? csBottomLine : csFull;
    view.editor->SetCaretStyle(other);
    view.editor->SetCaretStyle(TCaretStyle(style));
    QCOMPARE(int(view.editor->CaretStyle()), style);
    QCOMPARE(view.Picture(), unfocused);

    QVERIFY(view.Focus());
    const QRect cell = view.editor->CellRect(13, 1);
    QVERIFY(ShowsCaret(view, view.Picture(), unfocused,
                       ShapeRect(*view.editor, TCaretStyle(style)).translated(cell.topLeft()),
                       view.editor->CellRect(35 + 5, 1)));
}

// While focused, a new style shows at once; with AutoCaretMode the Insert key switches
// between the block (overwrite) and the left bar (insert mode).
void TestHexCaret::shapeChangesWhileFocused()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(40)));
    view.Place(Cell(38, 0)); // byte 3's character
    QVERIFY(view.Unfocus());
    const QImage unfocused = view.Picture();
    QVERIFY(view.Focus());
    const QRect cell = view.editor->CellRect(38, 0);
    const QRect frame = view.editor->CellRect(8, 0);
    auto shows = [&](TCaretStyle style) {
        return ShowsCaret(view, view.Picture(), unfocused,
                          ShapeRect(*view.editor, style).translated(cell.topLeft()), frame);
    };
    QVERIFY(shows(csFull));
    view.editor->SetCaretStyle(csBottomLine);
    QVERIFY(shows(csBottomLine));

    view.editor->SetAllowInsertMode(true);
    view.Key(Qt::Key_Insert);
    QVERIFY(shows(csLeftLine));
    view.Key(Qt::Key_Insert);
    QVERIFY(shows(csFull));
}

// The caret exists only while the view has the focus: made on focus in, gone on focus out.
void TestHexCaret::onlyWhileFocused()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(40)));
    view.Place(Cell(6, 2));
    QVERIFY(view.Unfocus());
    QVERIFY(!view.editor->Caret().Exists());
    const QImage unfocused = view.Picture();
    // A move without the focus draws no caret either.
    view.Place(Cell(8, 2));
    view.Place(Cell(6, 2));
    QCOMPARE(view.Picture(), unfocused);

    QVERIFY(view.Focus());
    QVERIFY(view.editor->Caret().Exists());
    const QRect cell = view.editor->CellRect(6, 2);
    QVERIFY(ShowsCaret(view, view.Picture(), unfocused,
                       ShapeRect(*view.editor, csFull).translated(cell.topLeft()),
                       view.editor->CellRect(35 + 2, 2)));

    QVERIFY(view.Unfocus());
    QVERIFY(!view.editor->Caret().Exists());
    QCOMPARE(view.Picture(), unfocused);
}

// After the scroll bar moves the view, the caret is on its cell's new place, or out of the
// view when the cell is scrolled away.
void TestHexCaret::afterScrolling()
{
    HexViewUser view;
    QVERIFY(view.Show(CountingBytes(1600), 10));
    const Cell current(9, 3);
    view.Place(current);
    QScrollBar *bar = view.editor->verticalScrollBar();

    bar->setValue(2);
    QCOMPARE(view.editor->TopRow(), 2);
    const QRect cell = view.editor->CellRect(current.x(), current.y());
    QCOMPARE(cell.top(), view.editor->RowHeight());
    QCOMPARE(view.editor->Caret().Pos(), cell.topLeft());
    QImage focused = view.Picture();
    QVERIFY(view.Unfocus());
    QVERIFY(ShowsCaret(view, focused, view.Picture(),
                       ShapeRect(*view.editor, csFull).translated(cell.topLeft()),
                       view.editor->CellRect(35 + 3, 3)));

    QVERIFY(view.Focus());
    bar->setValue(20);
    QCOMPARE(view.editor->Caret().Pos(), QPoint(-50, -50));
    focused = view.Picture();
    QVERIFY(view.Unfocus());
    QCOMPARE(focused, view.Picture());
}

// With no bytes the caret stands at the first digit cell of row 0.
void TestHexCaret::onEmptyData()
{
    HexViewUser view;
    QVERIFY(view.Show(QByteArray()));
    QVERIFY(view.Unfocus());
    const QImage unfocused = view.Picture();
    QVERIFY(view.Focus());
    const QRect cell = view.editor->CellRect(2, 0);
    QVERIFY(ShowsCaret(view, view.Picture(), unfocused,
                       ShapeRect(*view.editor, csFull).translated(cell.topLeft()), QRect()));
}

QTEST_MAIN(TestHexCaret)
#include "tst_hexcaret.moc"
