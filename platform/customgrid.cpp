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

TCustomGrid::TCustomGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
    , colWidths_(5, 64)
    , caret_(viewport())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setTracking(true);
    scrollTimer_.setInterval(60);
    connect(&scrollTimer_, &QTimer::timeout, this, [this] { TrackPointer(trackPos_); });
    canvasFont_ = font();
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::SetColCount(int value)
{
    value = std::max(value, 1);
    if (value == colCount_)
        return;
    colCount_ = value;
    colWidths_.resize(std::size_t(value), defaultColWidth_);
    fixedCols_ = std::min(fixedCols_, value - 1);
    col_ = std::clamp(col_, fixedCols_, value - 1);
    anchorCol_ = std::clamp(anchorCol_, fixedCols_, value - 1);
    leftCol_ = std::clamp(leftCol_, fixedCols_, value - 1);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetRowCount(int value)
{
    value = std::max(value, 1);
    if (value == rowCount_)
        return;
    rowCount_ = value;
    fixedRows_ = std::min(fixedRows_, value - 1);
    row_ = std::clamp(row_, fixedRows_, value - 1);
    anchorRow_ = std::clamp(anchorRow_, fixedRows_, value - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, value - 1);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetFixedCols(int value)
{
    value = std::clamp(value, 0, colCount_ - 1);
    if (value == fixedCols_)
        return;
    fixedCols_ = value;
    ResetPosition();
}

void TCustomGrid::SetFixedRows(int value)
{
    value = std::clamp(value, 0, rowCount_ - 1);
    if (value == fixedRows_)
        return;
    fixedRows_ = value;
    ResetPosition();
}

// A change of the fixed part puts the view and the current cell back at its first
// scrolling cell.
void TCustomGrid::ResetPosition()
{
    col_ = anchorCol_ = leftCol_ = fixedCols_;
    row_ = anchorRow_ = topRow_ = fixedRows_;
    UpdateScrollBars();
    InvalidateGrid();
}

int TCustomGrid::ColWidths(int col) const
{
    if (col < 0 || col >= colCount_)
        return 0;
    return colWidths_[std::size_t(col)];
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= colCount_ || width < 0 || colWidths_[std::size_t(col)] == width)
        return;
    colWidths_[std::size_t(col)] = width;
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetColWidths(const std::vector<int> &widths)
{
    for (std::size_t c = 0; c < colWidths_.size() && c < widths.size(); ++c)
        colWidths_[c] = std::max(widths[c], 0);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultColWidth(int value)
{
    defaultColWidth_ = std::max(value, 0);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int value)
{
    value = std::max(value, 0);
    if (value == defaultRowHeight_)
        return;
    defaultRowHeight_ = value;
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetCol(int value)
{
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
    SetTopLeft(value, leftCol_);
}

void TCustomGrid::SetLeftCol(int value)
{
    SetTopLeft(topRow_, value);
}

int TCustomGrid::VisibleRowCount() const
{
    return std::max(1, std::min(RowsThatFit(), rowCount_ - topRow_));
}

// Whole scrolling rows that fit below the fixed rows, at least one.
int TCustomGrid::RowsThatFit() const
{
    if (defaultRowHeight_ <= 0)
        return rowCount_;
    return std::max(1, (viewport()->height() - FixedHeight()) / defaultRowHeight_);
}

int TCustomGrid::VisibleColCount() const
{
    int x = FixedWidth();
    int count = 0;
    for (int c = leftCol_; c < colCount_; ++c) {
        x += colWidths_[std::size_t(c)];
        if (x > viewport()->width())
            break;
        ++count;
    }
    return std::max(1, count);
}

int TCustomGrid::FixedWidth() const
{
    int width = 0;
    for (int c = 0; c < fixedCols_; ++c)
        width += colWidths_[std::size_t(c)];
    return width;
}

int TCustomGrid::FixedHeight() const
{
    return fixedRows_ * defaultRowHeight_;
}

// The smallest top row from which the rest of the rows fit on screen.
int TCustomGrid::MaxTopRow() const
{
    return std::max(fixedRows_, rowCount_ - RowsThatFit());
}

int TCustomGrid::MaxLeftCol() const
{
    const int available = viewport()->width() - FixedWidth();
    int width = 0;
    int c = colCount_ - 1;
    while (c > fixedCols_
           && width + colWidths_[std::size_t(c)] + colWidths_[std::size_t(c - 1)] <= available) {
        width += colWidths_[std::size_t(c)];
        --c;
    }
    return std::max(fixedCols_, c);
}

// Left edge of a column in viewport pixels, or -1 when the column is scrolled away.
int TCustomGrid::ColLeft(int col) const
{
    if (col < 0 || col >= colCount_)
        return -1;
    if (col < fixedCols_) {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += colWidths_[std::size_t(c)];
        return x;
    }
    if (col < leftCol_)
        return -1;
    int x = FixedWidth();
    for (int c = leftCol_; c < col; ++c) {
        x += colWidths_[std::size_t(c)];
        if (x >= viewport()->width())
            return -1;
    }
    return x < viewport()->width() ? x : -1;
}

// Top edge of a row in viewport pixels, or -1 when the row is scrolled away.
int TCustomGrid::RowTop(int row) const
{
    if (row < 0 || row >= rowCount_)
        return -1;
    if (row < fixedRows_)
        return row * defaultRowHeight_;
    if (row < topRow_)
        return -1;
    const qint64 y = qint64(FixedHeight()) + qint64(row - topRow_) * defaultRowHeight_;
    return y < viewport()->height() ? int(y) : -1;
}

QRect TCustomGrid::CellRect(int col, int row) const
{
    const int x = ColLeft(col);
    const int y = RowTop(row);
    if (x < 0 || y < 0)
        return QRect(0, 0, 0, 0);
    return QRect(x, y, colWidths_[std::size_t(col)], defaultRowHeight_);
}

QRect TCustomGrid::BoxRect(int left, int top, int right, int bottom) const
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, colCount_ - 1);
    bottom = std::min(bottom, rowCount_ - 1);

    // The first and last cell of the box on screen, in each direction.
    auto visibleSpan = [](int from, int to, int fixed, int first, auto onScreen) {
        int lo = -1;
        int hi = -1;
        for (int i = from; i <= to; ++i) {
            if (i >= fixed && i < first) {
                i = first - 1;
                continue;
            }
            if (!onScreen(i)) {
                if (i >= fixed)
                    break;
                continue;
            }
            if (lo < 0)
                lo = i;
            hi = i;
        }
        return std::pair(lo, hi);
    };
    const auto [c1, c2]
        = visibleSpan(left, right, fixedCols_, leftCol_, [this](int c) { return ColLeft(c) >= 0; });
    const auto [r1, r2]
        = visibleSpan(top, bottom, fixedRows_, topRow_, [this](int r) { return RowTop(r) >= 0; });
    if (c1 < 0 || r1 < 0)
        return QRect(0, 0, 0, 0);
    return CellRect(c1, r1).united(CellRect(c2, r2));
}

QPoint TCustomGrid::MouseCoord(int x, int y) const
{
    int col = -1;
    int left = 0;
    for (int c = 0; c < colCount_ && col < 0; ++c) {
        if (c >= fixedCols_ && c < leftCol_)
            continue;
        const int w = colWidths_[std::size_t(c)];
        if (x >= left && x < left + w)
            col = c;
        left += w;
        if (left > viewport()->width())
            break;
    }
    int row = -1;
    if (y >= 0 && defaultRowHeight_ > 0) {
        if (y < FixedHeight()) {
            row = y / defaultRowHeight_;
        } else {
            const qint64 r = qint64(topRow_) + (y - FixedHeight()) / defaultRowHeight_;
            row = r < rowCount_ ? int(r) : -1;
        }
    }
    if (col < 0 || row < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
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
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) {
        qWarning("TCustomGrid::MoveColRow: cell (%d, %d) lies outside the grid", col, row);
        return;
    }
    if (!SelectCell(col, row))
        return;
    const int oldCol = col_;
    const int oldRow = row_;
    col_ = col;
    row_ = row;
    if (moveAnchor) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    if (show)
        ClampInView(col, row);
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
    canvasFont_ = font;
}

bool TCustomGrid::SelectCell(int, int)
{
    return true;
}

void TCustomGrid::ClampInView(int col, int row)
{
    int top = topRow_;
    int left = leftCol_;
    if (row >= fixedRows_) {
        const int fit = RowsThatFit();
        if (row < top)
            top = row;
        else if (row >= top + fit)
            top = row - fit + 1;
    }
    if (col >= fixedCols_) {
        if (col < left) {
            left = col;
        } else {
            const int available = viewport()->width() - FixedWidth();
            int width = 0;
            for (int c = left; c <= col; ++c)
                width += colWidths_[std::size_t(c)];
            while (width > available && left < col) {
                width -= colWidths_[std::size_t(left)];
                ++left;
            }
        }
    }
    SetTopLeft(top, left);
}

void TCustomGrid::SetTopLeft(int topRow, int leftCol)
{
    topRow = std::clamp(topRow, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    leftCol = std::clamp(leftCol, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    if (topRow == topRow_ && leftCol == leftCol_)
        return;
    topRow_ = topRow;
    leftCol_ = leftCol;
    ++silentScroll_;
    UpdateScrollBars();
    --silentScroll_;
    InvalidateGrid();
}

void TCustomGrid::UpdateScrollBars()
{
    ++silentScroll_;
    const int maxTop = MaxTopRow();
    const int maxLeft = MaxLeftCol();
    // A resize can leave the view scrolled further than the rows now need.
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, maxTop));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, maxLeft));
    QScrollBar *v = verticalScrollBar();
    v->setRange(0, maxTop - fixedRows_);
    v->setSingleStep(1);
    v->setPageStep(VisibleRowCount());
    v->setValue(topRow_ - fixedRows_);
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, maxLeft - fixedCols_);
    h->setSingleStep(1);
    h->setPageStep(VisibleColCount());
    h->setValue(leftCol_ - fixedCols_);
    --silentScroll_;

    // The scroll area shows or hides its bars for the new ranges only when the change reaches
    // it through the event loop. Asked now, it gives the viewport its final size at once, so
    // that a move which scrolls a cell into view measures the view the cell is seen in. The
    // viewport's resize runs this again for the new size (without laying out once more), and
    // the new ranges may call for the other bar: a few passes settle it.
    if (layingOut_ || !isVisible())
        return;
    layingOut_ = true;
    for (int pass = 0; pass < 3; ++pass) {
        const QSize before = viewport()->size();
        QEvent request(QEvent::LayoutRequest);
        QAbstractScrollArea::event(&request);
        if (viewport()->size() == before)
            break;
    }
    layingOut_ = false;
}

void TCustomGrid::scrollContentsBy(int, int)
{
    if (silentScroll_ > 0)
        return;
    topRow_ = verticalScrollBar()->value() + fixedRows_;
    leftCol_ = horizontalScrollBar()->value() + fixedCols_;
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
    canvas_ = &painter;
    const QRegion region = event->region();
    const int width = viewport()->width();
    const int height = viewport()->height();

    int right = 0;
    int bottom = 0;
    int y = 0;
    // The fixed rows, then the scrolling rows from TopRow on: the rows scrolled away above
    // are skipped at once, so a paint costs the same at any scroll position.
    for (int r = 0; r < rowCount_ && y < height; ++r) {
        if (r >= fixedRows_ && r < topRow_) {
            r = topRow_ - 1;
            continue;
        }
        int x = 0;
        for (int c = 0; c < colCount_ && x < width; ++c) {
            if (c >= fixedCols_ && c < leftCol_)
                continue;
            const int w = colWidths_[std::size_t(c)];
            const QRect cell(x, y, w, defaultRowHeight_);
            if (w > 0 && defaultRowHeight_ > 0 && region.intersects(cell))
                DrawCell(c, r, cell);
            x += w;
        }
        right = std::max(right, x);
        y += defaultRowHeight_;
        bottom = y;
        if (defaultRowHeight_ <= 0)
            break;
    }

    const QColor background = ColorToRGB(color_, palette());
    const QRect rightOfCells(right, 0, width - right, bottom);
    const QRect belowCells(0, bottom, width, height - bottom);
    for (const QRect &rest : {rightOfCells, belowCells}) {
        if (!rest.isEmpty() && region.intersects(rest))
            painter.fillRect(rest, background);
    }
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
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    const bool back = shift & Qt::ShiftModifier;
    switch (key) {
    case VK_LEFT:
        if (col_ > fixedCols_)
            MoveColRow(col_ - 1, row_, true, true);
        break;
    case VK_RIGHT:
        if (col_ < colCount_ - 1)
            MoveColRow(col_ + 1, row_, true, true);
        break;
    case VK_UP:
        if (row_ > fixedRows_)
            MoveColRow(col_, row_ - 1, true, true);
        break;
    case VK_DOWN:
        if (row_ < rowCount_ - 1)
            MoveColRow(col_, row_ + 1, true, true);
        break;
    case VK_HOME:
        MoveColRow(fixedCols_, shift & Qt::ControlModifier ? fixedRows_ : row_, true, true);
        break;
    case VK_END:
        MoveColRow(colCount_ - 1, shift & Qt::ControlModifier ? rowCount_ - 1 : row_, true, true);
        break;
    case VK_PRIOR:
        MoveColRow(col_, std::max(fixedRows_, row_ - VisibleRowCount()), true, true);
        break;
    case VK_NEXT:
        MoveColRow(col_, std::min(rowCount_ - 1, row_ + VisibleRowCount()), true, true);
        break;
    case VK_TAB:
        if (!back) {
            if (col_ < colCount_ - 1)
                MoveColRow(col_ + 1, row_, true, true);
            else if (row_ < rowCount_ - 1)
                MoveColRow(fixedCols_, row_ + 1, true, true);
        } else {
            if (col_ > fixedCols_)
                MoveColRow(col_ - 1, row_, true, true);
            else if (row_ > fixedRows_)
                MoveColRow(colCount_ - 1, row_ - 1, true, true);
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
        if (cell.x() >= fixedCols_ && cell.y() >= fixedRows_) {
            MoveColRow(cell.x(), cell.y(), true, true);
            tracking_ = true;
        }
    }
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
    if (pos.y() < FixedHeight())
        row = topRow_ - 1;
    else if (pos.y() >= view.height())
        row = topRow_ + VisibleRowCount();
    else
        row = MouseCoord(FixedWidth(), pos.y()).y();
    if (row < 0)
        row = rowCount_ - 1;
    row = std::clamp(row, fixedRows_, rowCount_ - 1);

    int col;
    if (pos.x() < FixedWidth())
        col = std::max(fixedCols_, leftCol_ - 1);
    else if (pos.x() >= view.width())
        col = leftCol_ + VisibleColCount();
    else
        col = MouseCoord(pos.x(), std::clamp(pos.y(), 0, std::max(0, view.height() - 1))).x();
    if (col < 0)
        col = colCount_ - 1;
    col = std::clamp(col, fixedCols_, colCount_ - 1);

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
    tracking_ = false;
    scrollTimer_.stop();
    FocusLost();
}

bool TCustomGrid::focusNextPrevChild(bool)
{
    return false;
}
