// SPDX-License-Identifier: MIT
#include "customgrid.h"

#include "exception.h"
#include "keyboard.h"
#include "messagebox.h"
#include "windowmessage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

// Keeps a grid of cells with a fixed part at the top and left, and turns Qt's events into calls on
// hooks such as KeyDown, MouseDown and DrawCell. The layout and scroll position live in geo_, the
// current cell in col_ and row_, and the other end of a dragged range in anchorCol_ and
// anchorRow_. Keys, pointer and setters move the cell through MoveColRow, which asks SelectCell
// first and then scrolls. Layout changes end in UpdateScrollBars and a repaint; scrolling by the
// bars comes back through scrollContentsBy, which silentScroll_ mutes while the grid sets the bars
// itself.
TCustomGrid::TCustomGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
    , caret_(viewport())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Qt no longer erases the viewport before a paint, so paintEvent has to cover the whole
    // exposed region itself, the space beside and below the cells included.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setTracking(true);
    scrollTimer_.setInterval(60);
    // Move events stop when the pointer rests, so the timer repeats the last position every 60 ms
    // and the view goes on scrolling during a drag outside it.
    connect(&scrollTimer_, &QTimer::timeout, this, [this] { TrackPointer(trackPos_); });
    canvasFont_ = font();
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::SetColCount(int value)
{
    value = std::max(value, 1);
    if (value == geo_.ColCount)
        return;
    geo_.ColCount = value;
    // Columns that remain keep their widths; new ones get the default width.
    geo_.ColWidths.resize(std::size_t(value), defaultColWidth_);
    // The fixed count shrinks first, because std::clamp needs its lower bound not above its upper
    // one. With 3 fixed columns and a new count of 2 it becomes 1, and the clamps below run from 1
    // to 1. At least one scrolling column is left.
    geo_.FixedCols = std::min(geo_.FixedCols, value - 1);
    col_ = std::clamp(col_, geo_.FixedCols, value - 1);
    anchorCol_ = std::clamp(anchorCol_, geo_.FixedCols, value - 1);
    geo_.LeftCol = std::clamp(geo_.LeftCol, geo_.FixedCols, value - 1);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetRowCount(int value)
{
    value = std::max(value, 1);
    if (value == geo_.RowCount)
        return;
    geo_.RowCount = value;
    geo_.FixedRows = std::min(geo_.FixedRows, value - 1);
    // The cell and its anchor are pulled back inside directly, without asking SelectCell: with the
    // cell on row 99, a new count of 50 puts it on row 49.
    row_ = std::clamp(row_, geo_.FixedRows, value - 1);
    anchorRow_ = std::clamp(anchorRow_, geo_.FixedRows, value - 1);
    geo_.TopRow = std::clamp(geo_.TopRow, geo_.FixedRows, value - 1);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetFixedCols(int value)
{
    value = std::clamp(value, 0, geo_.ColCount - 1);
    if (value == geo_.FixedCols)
        return;
    geo_.FixedCols = value;
    ResetPosition();
}

void TCustomGrid::SetFixedRows(int value)
{
    value = std::clamp(value, 0, geo_.RowCount - 1);
    if (value == geo_.FixedRows)
        return;
    geo_.FixedRows = value;
    ResetPosition();
}

// A change of the fixed part puts the view and the current cell back at its first
// scrolling cell.
void TCustomGrid::ResetPosition()
{
    col_ = anchorCol_ = geo_.LeftCol = geo_.FixedCols;
    row_ = anchorRow_ = geo_.TopRow = geo_.FixedRows;
    UpdateScrollBars();
    InvalidateGrid();
}

int TCustomGrid::ColWidths(int col) const
{
    if (col < 0 || col >= geo_.ColCount)
        return 0;
    return geo_.ColWidths[std::size_t(col)];
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= geo_.ColCount || width < 0 || geo_.ColWidths[std::size_t(col)] == width)
        return;
    geo_.ColWidths[std::size_t(col)] = width;
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetColWidths(const std::vector<int> &widths)
{
    // Stops at the shorter of the two lists, so the column count never changes here and columns
    // without a new width keep theirs. Scroll bars and repaint follow once for the whole set.
    for (std::size_t c = 0; c < geo_.ColWidths.size() && c < widths.size(); ++c)
        geo_.ColWidths[c] = std::max(widths[c], 0);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultColWidth(int value)
{
    defaultColWidth_ = std::max(value, 0);
    // Replaces the widths set for single columns too; columns added later start from the same
    // value.
    std::fill(geo_.ColWidths.begin(), geo_.ColWidths.end(), defaultColWidth_);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int value)
{
    value = std::max(value, 0);
    if (value == geo_.RowHeight)
        return;
    geo_.RowHeight = value;
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetCol(int value)
{
    // Goes through MoveColRow, so SelectCell can refuse the move; otherwise the anchor follows and
    // the cell is scrolled into view.
    if (value != col_)
        MoveColRow(value, row_, true, true);
}

void TCustomGrid::SetRow(int value)
{
    if (value != row_)
        MoveColRow(col_, value, true, true);
}

void TCustomGrid::SetTopRow(int value)
{
    SetTopLeft(value, geo_.LeftCol);
}

void TCustomGrid::SetLeftCol(int value)
{
    SetTopLeft(geo_.TopRow, value);
}

// The geometry, with the viewport's present size.
const TGridGeometry &TCustomGrid::Geometry() const
{
    // The size is refreshed on every call, even though the method is const. Anything that measures
    // the view should come through here rather than read geo_ directly, or it may work with the
    // size from before a resize.
    geo_.View = viewport()->size();
    return geo_;
}

int TCustomGrid::VisibleRowCount() const
{
    return Geometry().VisibleRowCount();
}

int TCustomGrid::VisibleColCount() const
{
    return Geometry().VisibleColCount();
}

QRect TCustomGrid::CellRect(int col, int row) const
{
    return Geometry().CellRect(col, row);
}

QRect TCustomGrid::BoxRect(int left, int top, int right, int bottom) const
{
    return Geometry().BoxRect(left, top, right, bottom);
}

QPoint TCustomGrid::MouseCoord(int x, int y) const
{
    return Geometry().MouseCoord(x, y);
}

void TCustomGrid::InvalidateCell(int col, int row)
{
    const QRect rect = CellRect(col, row);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

void TCustomGrid::InvalidateBox(int left, int top, int right, int bottom)
{
    const QRect rect = BoxRect(left, top, right, bottom);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

void TCustomGrid::InvalidateGrid()
{
    viewport()->update();
}

void TCustomGrid::MoveColRow(int col, int row, bool moveAnchor, bool show)
{
    // The bounds are those of the whole grid, fixed cells included; the key and pointer handlers
    // keep to the scrolling part themselves.
    if (col < 0 || row < 0 || col >= geo_.ColCount || row >= geo_.RowCount) {
        qWarning("TCustomGrid::MoveColRow: cell (%d, %d) lies outside the grid", col, row);
        return;
    }
    // Asked before anything changes, so a refusal leaves the cell, the anchor and the scroll
    // position as they were.
    if (!SelectCell(col, row))
        return;
    const int oldCol = col_;
    const int oldRow = row_;
    col_ = col;
    row_ = row;
    // A drag passes false: the anchor stays where the button went down and the range stretches
    // from there to the current cell.
    if (moveAnchor) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    if (show)
        ClampInView(col, row);
    // These two repaints serve the move that does not scroll; when ClampInView scrolls, SetTopLeft
    // has already asked for the whole viewport.
    InvalidateCell(oldCol, oldRow);
    InvalidateCell(col, row);
}

void TCustomGrid::SetColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    InvalidateGrid();
}

void TCustomGrid::SetFontColor(TColor value)
{
    if (value == fontColor_)
        return;
    fontColor_ = value;
    InvalidateGrid();
}

void TCustomGrid::SetCanvasFont(const QFont &font)
{
    // Sets the font for the next paint only: it neither repaints nor changes column widths or the
    // row height.
    canvasFont_ = font;
}

bool TCustomGrid::SelectCell(int, int)
{
    // Accepts every cell; an override can veto a move or act on it before the current cell
    // changes.
    return true;
}

void TCustomGrid::ClampInView(int col, int row)
{
    const QPoint leftTop = Geometry().ScrolledToShow(col, row);
    // The point holds the column in x and the row in y, while SetTopLeft takes the row first.
    SetTopLeft(leftTop.y(), leftTop.x());
}

void TCustomGrid::SetTopLeft(int topRow, int leftCol)
{
    topRow = Geometry().ClampTopRow(topRow);
    leftCol = Geometry().ClampLeftCol(leftCol);
    if (topRow == geo_.TopRow && leftCol == geo_.LeftCol)
        return;
    geo_.TopRow = topRow;
    geo_.LeftCol = leftCol;
    // silentScroll_ is a counter, not a flag, because UpdateScrollBars raises and lowers it again
    // inside this pair.
    ++silentScroll_;
    UpdateScrollBars();
    --silentScroll_;
    InvalidateGrid();
}

void TCustomGrid::UpdateScrollBars()
{
    // Setting a range or value can call scrollContentsBy at once. Unmuted, it would copy
    // half-updated bar values back into geo_ and report them through Scrolled.
    ++silentScroll_;
    const int maxTop = Geometry().MaxTopRow();
    const int maxLeft = Geometry().MaxLeftCol();
    // A resize can leave the view scrolled further than the rows now need.
    geo_.TopRow = Geometry().ClampTopRow(geo_.TopRow);
    geo_.LeftCol = Geometry().ClampLeftCol(geo_.LeftCol);
    QScrollBar *v = verticalScrollBar();
    // The bars count from the first scrolling row. With one fixed row and a greatest top row of
    // 40, the range is 0 to 39, and TopRow 11 stands at value 10. The range is set before the
    // value, since a scroll bar clips its value to the range it has.
    v->setRange(0, maxTop - geo_.FixedRows);
    v->setSingleStep(1);
    v->setPageStep(VisibleRowCount());
    v->setValue(geo_.TopRow - geo_.FixedRows);
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, maxLeft - geo_.FixedCols);
    h->setSingleStep(1);
    h->setPageStep(VisibleColCount());
    h->setValue(geo_.LeftCol - geo_.FixedCols);
    --silentScroll_;

    // The scroll area shows or hides its bars for the new ranges only when the change reaches
    // it through the event loop. Asked now, it gives the viewport its final size at once, so
    // that a move which scrolls a cell into view measures the view the cell is seen in. The
    // viewport's resize runs this again for the new size (without laying out once more), and
    // the new ranges may call for the other bar: a few passes settle it.
    if (layingOut_ || !isVisible())
        return;
    // The layout request below can resize the viewport, which leads back here through resizeEvent;
    // the flag lets that inner call update the bars but not start another layout.
    layingOut_ = true;
    for (int pass = 0; pass < 3; ++pass) {
        const QSize before = viewport()->size();
        QEvent request(QEvent::LayoutRequest);
        // Calls the base class directly, so the request does not pass through this class's own
        // event override.
        QAbstractScrollArea::event(&request);
        if (viewport()->size() == before)
            break;
    }
    layingOut_ = false;
}

void TCustomGrid::scrollContentsBy(int, int)
{
    // The bars were set by the grid itself, so geo_ already holds the position.
    if (silentScroll_ > 0)
        return;
    // Reads whole rows and columns back from the bars and ignores the pixel deltas; it is the
    // reverse of the offset in UpdateScrollBars, so value 10 with one fixed row gives TopRow 11.
    geo_.TopRow = verticalScrollBar()->value() + geo_.FixedRows;
    geo_.LeftCol = horizontalScrollBar()->value() + geo_.FixedCols;
    InvalidateGrid();
    Scrolled();
}

void TCustomGrid::Scrolled() {}
void TCustomGrid::CreateWnd() {}
void TCustomGrid::FocusGained() {}
void TCustomGrid::FocusLost() {}
void TCustomGrid::WindowMessage(TWindowMessage &) {}
void TCustomGrid::KeyPress(int) {}

bool TCustomGrid::event(QEvent *event)
{
    // A failure raised while handling an event ends that event with its message, as any
    // handler's failure would; it must never unwind through the event loop.
    try {
        if (!windowCreated_ && WindowHandleExists(this)) {
            // Set before the call, so events that arrive while CreateWnd runs do not start it a
            // second time.
            windowCreated_ = true;
            CreateWnd();
        }
        if (event->type() == TWindowMessage::EventType()) {
            WindowMessage(static_cast<TWindowMessage &>(*event));
            return true;
        }
        // Tab and Shift+Tab belong to the grid, not to the focus chain.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The key is handed over directly, before the base class can use it to move the focus.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                keyPressEvent(key);
                return true;
            }
        }
        return QAbstractScrollArea::event(event);
    } catch (const Exception &e) {
        ShowMessage(e.Message());
        return true;
    }
}

// Mouse, paint and resize events reach the grid through its viewport.
bool TCustomGrid::viewportEvent(QEvent *event)
{
    try {
        // The base class calls the paint, mouse and resize handlers from here, so their failures
        // need this handler as well as the one in event.
        return QAbstractScrollArea::viewportEvent(event);
    } catch (const Exception &e) {
        ShowMessage(e.Message());
        return true;
    }
}

void TCustomGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setFont(canvasFont_);
    // Points at a painter on the stack, so it is valid only until the end of this paint, where it
    // is cleared again.
    canvas_ = &painter;
    const QRegion &region = event->region();
    const int width = viewport()->width();
    const int height = viewport()->height();

    int right = 0;
    int bottom = 0;
    int y = 0;
    // The fixed rows, then the scrolling rows from TopRow on: the rows scrolled away above
    // are skipped at once, so a paint costs the same at any scroll position.
    for (int r = 0; r < geo_.RowCount && y < height; ++r) {
        if (r >= geo_.FixedRows && r < geo_.TopRow) {
            // One less than the target, as the loop adds one. With one fixed row and TopRow 1000,
            // r goes 0, 1, then 999 and on to 1000, without drawing the rows between.
            r = geo_.TopRow - 1;
            continue;
        }
        int x = 0;
        for (int c = 0; c < geo_.ColCount && x < width; ++c) {
            if (c >= geo_.FixedCols && c < geo_.LeftCol)
                continue;
            const int w = geo_.ColWidths[std::size_t(c)];
            const QRect cell(x, y, w, geo_.RowHeight);
            // Cells outside the exposed region are not drawn, but x still moves on so that later
            // cells land in place.
            if (w > 0 && geo_.RowHeight > 0 && region.intersects(cell))
                DrawCell(c, r, cell);
            x += w;
        }
        right = std::max(right, x);
        y += geo_.RowHeight;
        bottom = y;
        // Rows without height would never bring y to the bottom, and the loop would run through
        // the entire row count.
        if (geo_.RowHeight <= 0)
            break;
    }

    const QColor background = ColorToRGB(color_, palette());
    // In a view of 800 by 600 with cells reaching 640 and 400, this is 160 by 400 and the one
    // below 800 by 200. Cells that overrun the view make a size negative, and the rectangle counts
    // as empty.
    const QRect rightOfCells(right, 0, width - right, bottom);
    const QRect belowCells(0, bottom, width, height - bottom);
    for (const QRect &rest : {rightOfCells, belowCells}) {
        if (!rest.isEmpty() && region.intersects(rest))
            painter.fillRect(rest, background);
    }
    // The caret is combined with the pixels already there, so the cells have to be finished; drawn
    // earlier, it would be painted over.
    caret_.Paint(painter);
    canvas_ = nullptr;
}

void TCustomGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// Every physical key goes down and up through KeyDown and KeyUp, also one without a code of
// its own here (key 0): its press and release still count, for instance as the key released
// after Alt.
void TCustomGrid::keyPressEvent(QKeyEvent *event)
{
    int key = VirtualKeyOf(event);
    const Qt::KeyboardModifiers shift = ShiftStateOf(event);
    KeyDown(key, shift);
    const int charCode = CharCodeOf(event);
    // The character comes from the event, not from key, so a KeyDown that changes key does not
    // hold back KeyPress.
    if (charCode >= 0)
        KeyPress(charCode);
    event->accept();
}

void TCustomGrid::keyReleaseEvent(QKeyEvent *event)
{
    // Held keys repeat their presses only, as on the classic desktop.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    int key = VirtualKeyOf(event);
    KeyUp(key, ShiftStateOf(event));
    event->accept();
}

void TCustomGrid::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The handler runs first and gets key by reference: setting it to 0 cancels the grid's own
    // movement, another code replaces it.
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    const bool back = shift & Qt::ShiftModifier;
    // Each case stays within the scrolling part and moves the anchor along, so Shift does not
    // stretch a range here.
    switch (key) {
    case VK_LEFT:
        if (col_ > geo_.FixedCols)
            MoveColRow(col_ - 1, row_, true, true);
        break;
    case VK_RIGHT:
        if (col_ < geo_.ColCount - 1)
            MoveColRow(col_ + 1, row_, true, true);
        break;
    case VK_UP:
        if (row_ > geo_.FixedRows)
            MoveColRow(col_, row_ - 1, true, true);
        break;
    case VK_DOWN:
        if (row_ < geo_.RowCount - 1)
            MoveColRow(col_, row_ + 1, true, true);
        break;
    case VK_HOME:
        MoveColRow(geo_.FixedCols, shift & Qt::ControlModifier ? geo_.FixedRows : row_, true, true);
        break;
    case VK_END:
        MoveColRow(geo_.ColCount - 1, shift & Qt::ControlModifier ? geo_.RowCount - 1 : row_, true,
                   true);
        break;
    case VK_PRIOR:
        MoveColRow(col_, std::max(geo_.FixedRows, row_ - VisibleRowCount()), true, true);
        break;
    case VK_NEXT:
        // A page is the number of visible rows, cut at the end: from row 95 of 100 with 20
        // visible, the move ends on row 99.
        MoveColRow(col_, std::min(geo_.RowCount - 1, row_ + VisibleRowCount()), true, true);
        break;
    case VK_TAB:
        // Tab runs on from the last column to the first scrolling one of the next row, and
        // Shift+Tab the other way; at the last or first scrolling cell nothing moves.
        if (!back) {
            if (col_ < geo_.ColCount - 1)
                MoveColRow(col_ + 1, row_, true, true);
            else if (row_ < geo_.RowCount - 1)
                MoveColRow(geo_.FixedCols, row_ + 1, true, true);
        } else {
            if (col_ > geo_.FixedCols)
                MoveColRow(col_ - 1, row_, true, true);
            else if (row_ > geo_.FixedRows)
                MoveColRow(geo_.ColCount - 1, row_ - 1, true, true);
        }
        break;
    default:
        break;
    }
}

void TCustomGrid::KeyUp(int &key, Qt::KeyboardModifiers shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TCustomGrid::mousePressEvent(QMouseEvent *event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const QPoint cell = MouseCoord(pos.x(), pos.y());
        // A press on a fixed cell neither moves the current cell nor starts a drag, but MouseDown
        // is told of it all the same.
        if (cell.x() >= geo_.FixedCols && cell.y() >= geo_.FixedRows) {
            MoveColRow(cell.x(), cell.y(), true, true);
            tracking_ = true;
        }
    }
    // Comes after the move, so MouseDown already finds the new current cell.
    MouseDown(event->button(), event->modifiers(), pos.x(), pos.y(), false);
    event->accept();
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    const QPoint pos = event->position().toPoint();
    // Qt sends this event in place of the second press; the current cell is not moved here and no
    // drag begins.
    MouseDown(event->button(), event->modifiers(), pos.x(), pos.y(), true);
    event->accept();
}

void TCustomGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!tracking_ || !(event->buttons() & Qt::LeftButton))
        return;
    trackPos_ = event->position().toPoint();
    TrackPointer(trackPos_);
    const bool outside = !viewport()->rect().contains(trackPos_);
    // Starting a running timer would begin its interval anew, so steady movement outside the view
    // could put off the next step again and again.
    if (outside && !scrollTimer_.isActive())
        scrollTimer_.start();
    else if (!outside)
        scrollTimer_.stop();
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        tracking_ = false;
        scrollTimer_.stop();
    }
}

// While the left button is held after a click, the current cell follows the pointer; past
// an edge of the view it steps one row or column beyond it, which scrolls the view.
void TCustomGrid::TrackPointer(QPoint pos)
{
    if (!tracking_)
        return;
    const QRect view = viewport()->rect();
    int row;
    // Rows 10 to 29 are in view when TopRow is 10 and 20 rows are visible; a pointer below the
    // view then asks for row 30. Inside the view the row is looked up at the edge of the fixed
    // columns, so a pointer off to the side still finds it.
    if (pos.y() < Geometry().FixedHeight())
        row = geo_.TopRow - 1;
    else if (pos.y() >= view.height())
        row = geo_.TopRow + VisibleRowCount();
    else
        row = MouseCoord(Geometry().FixedWidth(), pos.y()).y();
    if (row < 0)
        row = geo_.RowCount - 1;
    row = std::clamp(row, geo_.FixedRows, geo_.RowCount - 1);

    int col;
    // To the left, the step stops at the first scrolling column: with one fixed column and LeftCol
    // 1 it stays at 1.
    if (pos.x() < Geometry().FixedWidth())
        col = std::max(geo_.FixedCols, geo_.LeftCol - 1);
    else if (pos.x() >= view.width())
        col = geo_.LeftCol + VisibleColCount();
    else
        col = MouseCoord(pos.x(), std::clamp(pos.y(), 0, std::max(0, view.height() - 1))).x();
    // No column lies under the pointer, so the drag takes the last one.
    if (col < 0)
        col = geo_.ColCount - 1;
    col = std::clamp(col, geo_.FixedCols, geo_.ColCount - 1);

    // Small movements within one cell cause no further SelectCell call or repaint.
    if (col != col_ || row != row_)
        MoveColRow(col, row, false, true);
}

void TCustomGrid::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int, bool) {}

void TCustomGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    FocusGained();
}

void TCustomGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The drag ends before FocusLost is told, as the button's release may no longer arrive here.
    tracking_ = false;
    scrollTimer_.stop();
    FocusLost();
}

bool TCustomGrid::focusNextPrevChild(bool)
{
    // Refuses Qt's request to pass the focus on, so it stays in the grid.
    return false;
}
