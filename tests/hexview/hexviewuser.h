// SPDX-License-Identifier: MIT
#pragma once

// A hex view on screen and focused, as its user meets it, and the user's gestures: keys,
// clicks and drags on cells, with the bytes, the cursor and the selection read back.
// Cells are (column, row), numbered as hexcolumns.h names them.
#include "hexcolumns.h"
#include "hexeditorprobe.h"
#include "hexviewtesting.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include <memory>

class HexViewUser
{
public:
    HexViewUser()
        : editor(new THexEditor(&window))
        , elsewhere(new QLineEdit(&window))
        , probe(*editor)
    {
        editor->Loaded();
    }

    // Loads the bytes as a host does, sizes the view so that `visibleRows` rows fit, shows it
    // and gives it the focus. The cursor ends on byte 0's first digit, nothing selected.
    bool Show(const QByteArray &bytes, int visibleRows = 8)
    {
        if (!bytes.isEmpty()) {
            editor->InsertBuffer(bytes.constData(), int(bytes.size()), 0);
            editor->SetSelStart(0);
        }
        int width = 2 * editor->frameWidth() + 40;
        for (int c = 0; c < editor->ColCount(); ++c)
            width += editor->ColWidths(c);
        width += editor->verticalScrollBar()->sizeHint().width();
        const int rowHeight = editor->RowHeight();
        editor->setGeometry(0, 0, width, visibleRows * rowHeight + rowHeight / 2 + 40);
        elsewhere->setGeometry(0, editor->height() + 4, 100, 24);
        window.resize(width, editor->height() + 32);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // The viewport now has its final frame and scroll bars: make the rows fit exactly.
        const int extra = editor->viewport()->height() - (visibleRows * rowHeight + rowHeight / 2);
        editor->resize(editor->width(), editor->height() - extra);
        QCoreApplication::processEvents();
        return Focus();
    }

    bool Focus()
    {
        window.activateWindow();
        editor->setFocus();
        return QTest::qWaitFor([this] { return editor->hasFocus(); });
    }

    bool Unfocus()
    {
        elsewhere->setFocus();
        return QTest::qWaitFor([this] { return !editor->hasFocus(); });
    }

    // --- Gestures.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(editor, Qt::Key(key), modifiers);
    }
    // Each character typed by its key, as QTest spells it (letters, digits, punctuation).
    void Type(const char *text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(editor, *c, modifiers);
    }
    // Shift pressed once, held down while each character is typed, then released: the way a
    // user types a run of capitals (QTest's own clicks press and release Shift for each key).
    void TypeWithShiftHeld(const char *text)
    {
        QTest::simulateEvent(editor, true, Qt::Key_Shift, Qt::NoModifier, QString(), false);
        for (const char *c = text; *c; ++c) {
            const auto key = Qt::Key(QChar::fromLatin1(*c).toUpper().unicode());
            const QString typed(QChar::fromLatin1(*c));
            QTest::simulateEvent(editor, true, key, Qt::ShiftModifier, typed, false);
            QTest::simulateEvent(editor, false, key, Qt::ShiftModifier, typed, false);
        }
        QTest::simulateEvent(editor, false, Qt::Key_Shift, Qt::ShiftModifier, QString(), false);
    }
    // A character that has no key of its own on the layout: typed by its text alone.
    void TypeText(QChar character, Qt::Key key = Qt::Key_unknown)
    {
        QTest::sendKeyEvent(QTest::Click, editor, key, QString(character), Qt::NoModifier);
    }

    QPoint Centre(QPoint cell) const { return editor->CellRect(cell.x(), cell.y()).center(); }
    void Click(QPoint cell, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, modifiers, Centre(cell));
    }
    void ClickAt(QPoint pixel)
    {
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, pixel);
    }
    // Press on one cell, move over the others with the button held, release on the last.
    void Drag(const std::vector<QPoint> &cells)
    {
        QWidget *vp = editor->viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, Centre(cells.front()));
        for (std::size_t i = 1; i < cells.size(); ++i)
            QTest::mouseMove(vp, Centre(cells[i]));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, Centre(cells.back()));
    }
    // A double click as the window system delivers it: press, release, double click, release.
    void DoubleClick(QPoint cell)
    {
        QWidget *vp = editor->viewport();
        const QPoint at = Centre(cell);
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Puts the cursor on a cell without a gesture (the start of a case, not its action).
    void Place(QPoint cell) { probe.MoveColRow(cell.x(), cell.y()); }
    void EnterInsertMode()
    {
        editor->SetAllowInsertMode(true);
        if (!editor->InInsertMode())
            Key(Qt::Key_Insert);
    }

    // --- What the user sees.
    QPoint Cursor() const { return QPoint(editor->Col(), editor->Row()); }
    // The working file's bytes; a view that has not needed a file yet holds none (its name
    // is only reserved once the file exists).
    QByteArray Bytes() const { return WorkFileBytes(*editor); }
    QImage Picture() const { return editor->viewport()->grab().toImage(); }

    QWidget window;
    THexEditor *editor;
    QLineEdit *elsewhere;
    HexEditorProbe probe;
};

// The regions that a widget paints, from the moment it is made.
class PaintSpy : public QObject
{
public:
    explicit PaintSpy(QWidget *widget) { widget->installEventFilter(this); }
    bool Painted(const QRect &rect) const { return (painted & rect) == QRegion(rect); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};
