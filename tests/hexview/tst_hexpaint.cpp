// SPDX-License-Identifier: MIT
// Painting of the hex view, read as pixels from grab() on a shown widget: group colours,
// selected and changed bytes in both areas, marker digits, the empty buffer's row, the frame
// on the cursor's byte in the other area, the caret placement, nibble order and system
// colours resolved when drawing.
#include "hexeditorprobe.h"

#include "hexview/hexeditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QColor Blue(0, 0, 255);
const QColor Navy(0, 0, 128);
const QColor Yellow(255, 255, 0);
const QColor NavyInverse(255, 255, 127);
const QColor Maroon(128, 0, 0);
const QColor LightYellow(255, 255, 168);
const QColor White(255, 255, 255);

// Letters with upright stems, so that every character cell has pixels of full text colour.
QByteArray Bytes(int count)
{
    static const QByteArray letters("EHILNT");
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(letters.at(i % letters.size()));
    return bytes;
}

QImage Shot(THexEditor &view)
{
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A cell's background: its bottom-right pixel, below the text's descent.
QColor BackgroundOf(const QImage &image, const QRect &cell)
{
    return image.pixelColor(cell.right(), cell.bottom());
}

bool Contains(const QImage &image, const QRect &rect, const QColor &colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// Every pixel of the rectangle has the colour.
bool Uniform(const QImage &image, const QRect &rect, const QColor &colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y) != colour)
                return false;
        }
    }
    return true;
}

// Text drawn the way a cell is drawn: filled background, text at the top-left corner.
QImage
Rendered(const QString &text, const QFont &font, QSize size, const QColor &fg, const QColor &bg)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(bg);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(fg);
    painter.drawText(QPoint(0, QFontMetrics(font).ascent()), text);
    painter.end();
    return image;
}

QColor Base(const QWidget &w)
{
    return w.palette().color(QPalette::Active, QPalette::Base);
}

QColor Text(const QWidget &w)
{
    return w.palette().color(QPalette::Active, QPalette::Text);
}

QColor Inverted(const QColor &c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

} // namespace

class TestHexPaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cellColours_data();
    void cellColours();
    void changedBytesPlainInInsertMode();
    void wideGroupColumnCarriesBackground();
    void markerDigit();
    void noMarkerColumn();
    void emptyBuffer_data();
    void emptyBuffer();
    void frameOnPartner_data();
    void frameOnPartner();
    void caretPlacedOnlyWithFocus();
    void swapNibbles();
    void paintingReadsOnlyOnRefill();
    void fontReachesCellsWithTheLayout();
    void systemColoursResolveWhenDrawing();

private:
    void ShowWithBytes(int count);
    void Focus();

    std::unique_ptr<QWidget> window_;
    THexEditor *view_ = nullptr;
    QLineEdit *other_ = nullptr;
};

void TestHexPaint::initTestCase()
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

// The view sits in a window beside a line edit, which takes the focus when the view must not
// have it.
void TestHexPaint::init()
{
    window_ = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window_.get());
    view_ = new THexEditor;
    // Without anti-aliasing every pixel a glyph covers has the text colour exactly, whichever
    // typeface the system finds for "Courier" (some have hairline stems).
    QFont font = view_->font();
    font.setStyleStrategy(QFont::NoAntialias);
    view_->setFont(font);
    other_ = new QLineEdit;
    layout->addWidget(view_);
    layout->addWidget(other_);
    window_->resize(900, 400);
}

void TestHexPaint::cleanup()
{
    window_.reset();
    view_ = nullptr;
}

void TestHexPaint::ShowWithBytes(int count)
{
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    other_->setFocus();
    if (count > 0)
        HexEditorProbe(*view_).AppendRaw(Bytes(count));
}

void TestHexPaint::Focus()
{
    window_->activateWindow();
    view_->setFocus();
    QTRY_VERIFY(view_->hasFocus());
}

enum Area { HexFirst, HexSecond, Chars };

void TestHexPaint::cellColours_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("area");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QColor>("text");       // invalid: the palette's text colour
    QTest::addColumn<QColor>("background"); // invalid: the palette's base colour

    const QColor plainText;
    const QColor base;
    // Bytes 0 and 1 form the first group, 2 and 3 the second, 4 and 5 the third.
    QTest::newRow("first group") << 0 << int(HexFirst) << false << false << Blue << base;
    QTest::newRow("first group, 2nd digit")
        << 1 << int(HexSecond) << false << false << Blue << base;
    QTest::newRow("second group") << 2 << int(HexFirst) << false << false << Navy << base;
    QTest::newRow("second group, 2nd digit")
        << 3 << int(HexSecond) << false << false << Navy << base;
    QTest::newRow("third group") << 4 << int(HexFirst) << false << false << Blue << base;
    QTest::newRow("character") << 2 << int(Chars) << false << false << plainText << base;

    QTest::newRow("selected, first group") << 0 << int(HexFirst) << true << false << Yellow << Blue;
    QTest::newRow("selected, second group")
        << 3 << int(HexSecond) << true << false << NavyInverse << Navy;
    // Background on the plain text colour.
    QTest::newRow("selected character")
        << 1 << int(Chars) << true << false << QColor(Qt::cyan) << plainText;

    QTest::newRow("changed digit") << 2 << int(HexFirst) << false << true << Maroon << LightYellow;
    QTest::newRow("changed character") << 2 << int(Chars) << false << true << Maroon << LightYellow;
    QTest::newRow("selected and changed digit")
        << 1 << int(HexSecond) << true << true << LightYellow << Maroon;
    QTest::newRow("selected and changed character")
        << 1 << int(Chars) << true << true << LightYellow << Maroon;
}

// The selection covers bytes 0..3 when a row selects; the changed byte is marked as typed-over.
void TestHexPaint::cellColours()
{
    QFETCH(int, byte);
    QFETCH(int, area);
    QFETCH(bool, selected);
    QFETCH(bool, changed);
    QFETCH(QColor, text);
    QFETCH(QColor, background);

    ShowWithBytes(40);
    HexEditorProbe probe(*view_);
    if (selected) {
        view_->SetSelStart(0);
        view_->SetSelEnd(3);
    }
    if (changed)
        probe.SetChangedBit(byte);
    // "cyan" in the table stands for the palette's base colour drawn as text.
    if (text == QColor(Qt::cyan))
        text = Base(*view_);
    if (!text.isValid())
        text = Text(*view_);
    if (!background.isValid())
        background = selected ? Text(*view_) : Base(*view_);

    const QPoint first = probe.PositionToCell(byte, area == Chars);
    const int col = first.x() + (area == HexSecond ? 1 : 0);
    const QRect cell = view_->CellRect(col, first.y());
    QVERIFY(!cell.isEmpty());
    const QImage image = Shot(*view_);
    QCOMPARE(BackgroundOf(image, cell), background);
    QVERIFY2(Contains(image, cell, text), qPrintable(text.name()));
}

// Insert mode shows typed-over bytes in their plain colours; the marks come back into view
// when insert mode ends without the Insert key (which would clear them).
void TestHexPaint::changedBytesPlainInInsertMode()
{
    ShowWithBytes(40);
    HexEditorProbe probe(*view_);
    view_->SetAllowInsertMode(true);
    Focus();
    QTest::keyClick(view_, Qt::Key_Insert);
    QVERIFY(view_->InInsertMode());
    probe.SetChangedBit(4);

    const QRect digit = view_->CellRect(probe.PositionToCell(4, false).x(), 0);
    const QRect character = view_->CellRect(probe.PositionToCell(4, true).x(), 0);
    QImage image = Shot(*view_);
    QCOMPARE(BackgroundOf(image, digit), Base(*view_));
    QVERIFY(Contains(image, digit, Blue));
    QCOMPARE(BackgroundOf(image, character), Base(*view_));
    QVERIFY(Contains(image, character, Text(*view_)));

    view_->SetAllowInsertMode(false);
    image = Shot(*view_);
    QCOMPARE(BackgroundOf(image, digit), LightYellow);
    QVERIFY(Contains(image, digit, Maroon));
    QCOMPARE(BackgroundOf(image, character), LightYellow);
}

// The last digit column of a group is twice as wide; its blank half takes the cell's colours.
void TestHexPaint::wideGroupColumnCarriesBackground()
{
    ShowWithBytes(40);
    view_->SetSelStart(0);
    view_->SetSelEnd(1);
    const QRect wide = view_->CellRect(5, 0);
    QCOMPARE(wide.width(), 2 * view_->CharWidth());
    const QRect gap(wide.left() + view_->CharWidth(), wide.top(), view_->CharWidth(),
                    wide.height());
    QVERIFY(Uniform(Shot(*view_), gap, Blue));
}

// A marker shows its digit in white on maroon; two markers on one row show the lower index.
void TestHexPaint::markerDigit()
{
    ShowWithBytes(64);
    const QRect nextCell = view_->CellRect(2, 0);
    const QImage unmarked = Shot(*view_).copy(nextCell);
    view_->SetMarker(3, 0);
    view_->SetMarker(1, 0);
    QImage image = Shot(*view_);
    const QRect row0 = view_->CellRect(1, 0);
    QVERIFY(!row0.isEmpty());
    QCOMPARE(BackgroundOf(image, row0), Maroon);
    QVERIFY(Contains(image, row0, White));
    const QImage both = image.copy(row0);
    // The digit is drawn in Arial at three quarters of the 12-point size (what it does not
    // set, such as anti-aliasing, comes from the view's font), and the cell drawn next is in
    // the view's own font again.
    QFont arial(QStringLiteral("Arial"), 9);
    arial.setStyleStrategy(view_->font().styleStrategy());
    QCOMPARE(both, Rendered(QStringLiteral("1"), arial, row0.size(), White, Maroon));
    QCOMPARE(image.copy(nextCell), unmarked);

    // Marker 1 moved to row 2: row 0 shows "3" now, row 2 the "1" that row 0 showed.
    view_->SetMarker(1, 2);
    image = Shot(*view_);
    QCOMPARE(image.copy(view_->CellRect(1, 2)), both);
    QVERIFY(image.copy(row0) != both);
    QVERIFY(Contains(image, row0, White));
    // A row without a marker has a blank marker cell.
    QVERIFY(Uniform(image, view_->CellRect(1, 1), Base(*view_)));
}

void TestHexPaint::noMarkerColumn()
{
    ShowWithBytes(64);
    view_->SetMarker(2, 1);
    QVERIFY(Contains(Shot(*view_), view_->CellRect(1, 1), Maroon));
    view_->SetShowMarkerColumn(false);
    QCOMPARE(view_->CellRect(1, 1).width(), 0);
    const QImage image = Shot(*view_);
    QVERIFY(!Contains(image, image.rect(), Maroon));
}

void TestHexPaint::emptyBuffer_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("offset");
    QTest::newRow("hex") << int(odHex) << "0x0:";
    QTest::newRow("decimal") << int(odDec) << "0:";
    QTest::newRow("octal") << int(odOctal) << "o 0:";
}

// Row 0 alone: the offset text in black on the background, every other cell blank, no
// marker digit even where a marker holds row 0, and the caret put on column 2 without focus.
void TestHexPaint::emptyBuffer()
{
    QFETCH(int, style);
    QFETCH(QString, offset);
    view_->SetOffsetDisplay(TOffsetDisplayStyle(style));
    view_->SetMarker(0, 0);
    ShowWithBytes(0);
    QVERIFY(!view_->hasFocus());
    QCOMPARE(view_->DataSize(), 0);
    QCOMPARE(view_->RowCount(), 1);
    view_->Caret().SetPos(QPoint(-50, -50));

    const QImage image = Shot(*view_);
    const QRect column0 = view_->CellRect(0, 0);
    QCOMPARE(image.copy(column0),
             Rendered(offset, view_->font(), column0.size(), Qt::black, Base(*view_)));
    for (int col = 1; col < view_->ColCount(); ++col) {
        const QRect cell = view_->CellRect(col, 0);
        QVERIFY2(Uniform(image, cell, Base(*view_)), qPrintable(QString::number(col)));
    }
    QCOMPARE(view_->Caret().Pos(), view_->CellRect(2, 0).topLeft());
}

void TestHexPaint::frameOnPartner_data()
{
    QTest::addColumn<int>("cursorCol");
    QTest::addColumn<bool>("focusFrame");
    QTest::addColumn<int>("frameCol");
    // Byte 5 of row 1: digit columns 12 and 13, character column 40.
    QTest::newRow("first digit, dotted") << 12 << true << 40;
    QTest::newRow("second digit, dotted") << 13 << true << 40;
    QTest::newRow("character, dotted") << 40 << true << 12;
    QTest::newRow("second digit, outline") << 13 << false << 40;
    QTest::newRow("character, outline") << 40 << false << 12;
}

// The frame covers the partner cell's left CharWidth pixels; compared with the same picture
// painted without the focus. A dotted frame inverts every other pixel of its edges; an outline
// is CursorFrame on its whole edge and leaves the content inside.
void TestHexPaint::frameOnPartner()
{
    QFETCH(int, cursorCol);
    QFETCH(bool, focusFrame);
    QFETCH(int, frameCol);
    ShowWithBytes(64);
    view_->SetFocusFrame(focusFrame);
    const QColor frameColour(200, 0, 100);
    view_->Colors().SetCursorFrame(ColorFromQColor(frameColour));
    HexEditorProbe(*view_).MoveColRow(cursorCol, 1);
    const QImage unfocused = Shot(*view_);
    Focus();
    const QImage focused = Shot(*view_);

    const QRect cell = view_->CellRect(frameCol, 1);
    const QRect frame(cell.left(), cell.top(), view_->CharWidth(), cell.height());
    QList<QPoint> edge;
    for (int x = frame.left(); x <= frame.right(); ++x)
        edge << QPoint(x, frame.top()) << QPoint(x, frame.bottom());
    for (int y = frame.top() + 1; y < frame.bottom(); ++y)
        edge << QPoint(frame.left(), y) << QPoint(frame.right(), y);

    int inverted = 0;
    int kept = 0;
    for (const QPoint &p : edge) {
        const QColor before = unfocused.pixelColor(p);
        const QColor after = focused.pixelColor(p);
        if (focusFrame) {
            if (after == Inverted(before))
                ++inverted;
            else if (after == before)
                ++kept;
        } else {
            QCOMPARE(after, frameColour);
        }
    }
    if (focusFrame) {
        QCOMPARE(inverted + kept, int(edge.size()));
        QVERIFY2(inverted >= edge.size() / 3 && kept >= edge.size() / 3,
                 qPrintable(QStringLiteral("%1 of %2 inverted").arg(inverted).arg(edge.size())));
    }
    // Inside the frame the cell's content is as it was.
    const QRect inside = frame.adjusted(1, 1, -1, -1);
    QCOMPARE(focused.copy(inside), unfocused.copy(inside));
    // Nothing beyond the frame changed: the rest of a wide cell and the other digit column.
    if (cell.width() > frame.width()) {
        const QRect rest = cell.adjusted(frame.width(), 0, 0, 0);
        QCOMPARE(focused.copy(rest), unfocused.copy(rest));
    }
    if (frameCol == 12) {
        const QRect second = view_->CellRect(13, 1);
        QCOMPARE(focused.copy(second), unfocused.copy(second));
    }
}

// Painting moves the caret to the current cell only while the view has the focus.
void TestHexPaint::caretPlacedOnlyWithFocus()
{
    ShowWithBytes(64);
    HexEditorProbe(*view_).MoveColRow(13, 2);
    view_->Caret().SetPos(QPoint(-50, -50));
    const QImage unfocused = Shot(*view_);
    QCOMPARE(view_->Caret().Pos(), QPoint(-50, -50));
    // No frame either: the partner cell looks as without a cursor there.
    HexEditorProbe(*view_).MoveColRow(13, 3);
    view_->Caret().SetPos(QPoint(-50, -50));
    const QImage elsewhere = Shot(*view_);
    const QRect partner = view_->CellRect(40, 2);
    QCOMPARE(unfocused.copy(partner), elsewhere.copy(partner));

    Focus();
    view_->Caret().SetPos(QPoint(-50, -50));
    Shot(*view_);
    QCOMPARE(view_->Caret().Pos(), view_->CellRect(13, 3).topLeft());
}

// Byte 0x3C: "3" then "C" in its two digit columns, the other way round with SwapNibbles.
void TestHexPaint::swapNibbles()
{
    ShowWithBytes(0);
    HexEditorProbe(*view_).AppendRaw(QByteArray("\x3C\x3C", 2));
    const QRect first = view_->CellRect(2, 0);
    const QRect second = view_->CellRect(3, 0);
    // Each digit column looks like its digit drawn alone in the view's font.
    QImage image = Shot(*view_);
    const QImage three = image.copy(first);
    const QImage c = image.copy(second);
    QVERIFY(three != c);
    QCOMPARE(three, Rendered(QStringLiteral("3"), view_->font(), first.size(), Blue, Base(*view_)));
    QCOMPARE(c, Rendered(QStringLiteral("C"), view_->font(), second.size(), Blue, Base(*view_)));

    view_->SetSwapNibbles(true);
    image = Shot(*view_);
    QCOMPARE(image.copy(first), c);
    QCOMPARE(image.copy(second), three);
}

// The background is stored as the system colour clWindow and takes the palette's colour each
// time it is drawn.
void TestHexPaint::systemColoursResolveWhenDrawing()
{
    ShowWithBytes(40);
    QCOMPARE(view_->Colors().Background(), clWindow);
    view_->SetSelStart(0);
    view_->SetSelEnd(0);
    const QRect digit = view_->CellRect(6, 0);
    const QRect selectedChar = view_->CellRect(35, 0);

    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, QColor(10, 200, 30));
    view_->setPalette(palette);
    QImage image = Shot(*view_);
    QCOMPARE(BackgroundOf(image, digit), QColor(10, 200, 30));
    QVERIFY(Contains(image, selectedChar, QColor(10, 200, 30)));

    palette.setColor(QPalette::Base, QColor(240, 230, 220));
    view_->setPalette(palette);
    image = Shot(*view_);
    QCOMPARE(BackgroundOf(image, digit), QColor(240, 230, 220));
    QVERIFY(Contains(image, selectedChar, QColor(240, 230, 220)));
    // Outside the cells the view's Color, which follows Background, resolves the same way.
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(240, 230, 220));
    QCOMPARE(view_->Colors().Background(), clWindow);
}

// Painting reads bytes from the read window: repainting rows inside it reads nothing from
// the file; scrolling out of it refills it with one read.
void TestHexPaint::paintingReadsOnlyOnRefill()
{
    ShowWithBytes(0);
    HexEditorProbe probe(*view_);
    probe.AppendRaw(QByteArray(200000, 'w'));
    view_->viewport()->repaint();
    const quint64 reads = probe.FileReads();
    for (int top = 0; top < 1000; top += 50) {
        view_->SetTopRow(top);
        view_->viewport()->repaint();
    }
    QCOMPARE(probe.FileReads(), reads);
    view_->SetTopRow(5000); // byte 80,000: beyond the window that starts at 0
    view_->viewport()->repaint();
    QCOMPARE(probe.FileReads(), reads + 1);
    view_->viewport()->repaint();
    QCOMPARE(probe.FileReads(), reads + 1);
}

// A new typeface or size is drawn once the column widths are measured again; a new font
// colour at the next paint.
void TestHexPaint::fontReachesCellsWithTheLayout()
{
    ShowWithBytes(40);
    const QFont oldFont = view_->font();
    QFont newFont(QStringLiteral("Courier"), 20);
    newFont.setStyleStrategy(QFont::NoAntialias);
    auto character = [&] {
        return view_->CellRect(HexEditorProbe(*view_).PositionToCell(3, true).x(), 0);
    };
    view_->setFont(newFont);
    QRect cell = character();
    QCOMPARE(Shot(*view_).copy(cell),
             Rendered(QStringLiteral("L"), oldFont, cell.size(), Text(*view_), Base(*view_)));

    view_->SetShowMarkerColumn(false);
    cell = character();
    QCOMPARE(cell.width(), QFontMetrics(newFont).horizontalAdvance(u'w'));
    QCOMPARE(Shot(*view_).copy(cell),
             Rendered(QStringLiteral("L"), newFont, cell.size(), Text(*view_), Base(*view_)));

    view_->SetFontColor(ColorFromQColor(QColor(0, 140, 0)));
    QCOMPARE(Shot(*view_).copy(cell),
             Rendered(QStringLiteral("L"), newFont, cell.size(), QColor(0, 140, 0), Base(*view_)));
}

QTEST_MAIN(TestHexPaint)
#include "tst_hexpaint.moc"
