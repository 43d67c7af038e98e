// SPDX-License-Identifier: MIT
// THexEditor: copy and paste, select all, go to, find, the values at the cursor, their keys
// and the context menu. The texts and the search are plain objects (hextexts, TByteFinder);
// the view only picks the bytes, runs the edits and moves the cursor.
#include "hexeditor.h"

#include "hexprompt.h"

#include "platform/keyboard.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace {

// What one step of a search may try between two turns of the event loop: a 256 MiB search
// then lets events through a few dozen times, so that Esc stops it at once.
constexpr qint64 SearchStep = 8 << 20;

} // namespace

THexTextLayout THexEditor::TextLayout() const
{
    THexTextLayout layout;
    layout.BytesPerLine = mapping_.BytesPerLine;
    layout.BytesPerColumn = std::min(BytesPerColumn(), mapping_.BytesPerLine);
    layout.OffsetDisplay = offsetDisplay_;
    layout.OffsetSeparator = offsetSeparator_;
    layout.OffsetColumnChars = offsetColumnChars_;
    layout.Translation = translation_;
    layout.MaskChar = maskChar_;
    layout.MaskWhiteSpaces = maskWhiteSpaces_;
    return layout;
}

// The selected bytes, or the cursor's byte when nothing is selected; none with no data.
QByteArray THexEditor::CopiedBytes(int &position)
{
    if (DataSize() == 0)
        return QByteArray();
    if (SelLength() > 0) {
        position = std::min(selFirst_, selLast_);
        return document_.Read(position, SelLength());
    }
    position = CellToPosition(Col(), Row());
    return document_.Read(position, 1);
}

void THexEditor::Copy()
{
    CopyAs(CursorInCharArea() ? THexCopyFormat::Characters : THexCopyFormat::Digits);
}

void THexEditor::CopyAs(THexCopyFormat format)
{
    int position = 0;
    const QByteArray bytes = CopiedBytes(position);
    if (bytes.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(CopyText(format, bytes, position, TextLayout()));
}

bool THexEditor::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    const int p = CellToPosition(Col(), Row());
    const auto bytes = inCharArea_ ? ParseCharacterText(text, translation_) : ParseHexText(text);
    if (!bytes)
        return false;
    const int count = int(bytes->size());
    if (SelLength() > 0)
        return TryReplaceSelection(bytes->constData(), count);
    if (InInsertMode() || DataSize() == 0)
        return TryInsertBuffer(bytes->constData(), count, std::min(p, DataSize()));
    // Overwriting is replacing the bytes from the cursor on, as many as the text has or the
    // data holds; under NoSizeChange the replacement cuts the text to them.
    SetSelStart(p);
    SetSelEnd(std::min(p + count, DataSize()) - 1);
    return TryReplaceSelection(bytes->constData(), count);
}

// Everything selected from byte 0, the cursor on it, in the area it is in.
void THexEditor::SelectAll()
{
    if (DataSize() == 0)
        return;
    SelectRun(0, DataSize() - 1);
}

bool THexEditor::GoTo(const QString &offset, QString *reason)
{
    const auto target = ParseGoToOffset(offset, CaretPosition(), DataSize(), reason);
    if (!target)
        return false;
    SetSelStart(*target);
    return true;
}

TCursorValues THexEditor::CursorValues()
{
    if (DataSize() == 0)
        return TCursorValues();
    const int p = CaretPosition();
    return TCursorValues::Read(p, document_.Read(p, std::min(4, DataSize() - p)));
}

bool THexEditor::Find(
    const QString &pattern, bool asText, bool ignoreCase, bool forward, QString *reason)
{
    const auto parsed = asText ? TByteFinder::TextPattern(pattern, translation_, ignoreCase, reason)
                               : TByteFinder::HexPattern(pattern, reason);
    if (!parsed)
        return false;
    StartSearch(*parsed, CaretPosition(), forward);
    return true;
}

void THexEditor::FindNext()
{
    if (const auto &pattern = finder_.LastPattern())
        StartSearch(*pattern, qint64(CaretPosition()) + 1, true);
    else
        ShowFindPrompt();
}

void THexEditor::FindPrevious()
{
    if (const auto &pattern = finder_.LastPattern())
        StartSearch(*pattern, qint64(CaretPosition()) - 1, false);
    else
        ShowFindPrompt();
}

void THexEditor::StartSearch(const TByteFinder::Pattern &pattern, qint64 from, bool forward)
{
    finder_.Start(pattern, from, forward, DataSize());
    if (prompt_)
        prompt_->ShowMessage(QStringLiteral("Buscando…"));
    StepSearch();
}

// One step of the search, then back to the event loop until it ends.
void THexEditor::StepSearch()
{
    const TByteFinder::Outcome outcome = finder_.Step(document_.Store(), SearchStep);
    if (outcome == TByteFinder::Outcome::Running) {
        searchTimer_.start();
        return;
    }
    searchTimer_.stop();
    QString message;
    int position = -1;
    if (outcome == TByteFinder::Outcome::Found) {
        position = int(finder_.Match());
        SelectRun(position, position + int(finder_.LastPattern()->Bytes.size()) - 1);
        if (finder_.Wrapped())
            message = finder_.Forward() ? QStringLiteral("Se siguió desde el principio")
                                        : QStringLiteral("Se siguió desde el final");
    } else {
        message = QStringLiteral("No se encontró");
    }
    if (prompt_)
        prompt_->ShowMessage(message);
    emit searchFinished(position, finder_.Wrapped());
}

// The rows the bar takes from the view may have held the cursor: it is scrolled back into
// sight.
void THexEditor::KeepCursorInView()
{
    const int visible = VisibleRowCount();
    if (visible <= 0 || Row() < TopRow() + visible)
        return;
    SetTopRow(Row() - visible + 1);
    Scrolled();
}

void THexEditor::StopSearch()
{
    if (!finder_.Running())
        return;
    finder_.Stop();
    searchTimer_.stop();
    if (prompt_)
        prompt_->ShowMessage(QStringLiteral("Búsqueda detenida"));
    emit searchFinished(-1, finder_.Wrapped());
}

void THexEditor::ShowGoToPrompt()
{
    PlacePrompt();
    prompt_->Open(THexPrompt::Kind::GoTo);
    KeepCursorInView();
}

// A search from the character area looks for text, from the digit area for bytes.
void THexEditor::ShowFindPrompt()
{
    PlacePrompt();
    prompt_->SetAsText(CursorInCharArea());
    prompt_->Open(THexPrompt::Kind::Find);
    KeepCursorInView();
}

// The bar lies along the foot of the view, as wide as its rows, in a margin taken from the
// rows' area while it is open: the rows above it are all the view shows, so scrolling, paging
// and Go to keep the cursor clear of it.
void THexEditor::PlacePrompt()
{
    if (!prompt_) {
        prompt_ = new THexPrompt(this);
        connect(prompt_, &THexPrompt::accepted, this, &THexEditor::PromptAccepted);
        connect(prompt_, &THexPrompt::findAgain, this,
                [this](bool forward) { forward ? FindNext() : FindPrevious(); });
        connect(prompt_, &THexPrompt::escaped, this, [this] {
            if (Searching()) {
                StopSearch();
                return;
            }
            ClosePrompt();
        });
    }
    const int height = prompt_->sizeHint().height();
    setViewportMargins(0, 0, 0, height);
    const QRect rows = viewport()->geometry();
    prompt_->setGeometry(rows.left(), rows.bottom() + 1, rows.width(), height);
}

void THexEditor::ClosePrompt()
{
    prompt_->hide();
    setViewportMargins(0, 0, 0, 0);
    setFocus();
}

void THexEditor::PromptAccepted()
{
    QString reason;
    if (prompt_->CurrentKind() == THexPrompt::Kind::GoTo) {
        if (!GoTo(prompt_->Input(), &reason)) {
            prompt_->ShowMessage(reason);
            return;
        }
        ClosePrompt();
        return;
    }
    if (!Find(prompt_->Input(), prompt_->AsText(), prompt_->IgnoreCase(), true, &reason))
        prompt_->ShowMessage(reason);
}

void THexEditor::resizeEvent(QResizeEvent *event)
{
    TCustomGrid::resizeEvent(event);
    if (prompt_ && prompt_->isVisible())
        PlacePrompt();
}

// The keys of the clipboard, go to and find; they come before the Insert key, so that
// Ctrl+Insert copies and Shift+Insert pastes. A handled key types nothing afterwards, also
// right after Alt.
bool THexEditor::HandleToolKey(Qt::KeyboardModifiers shift, int key)
{
    const bool ctrl = Exactly(shift, Qt::ControlModifier);
    if ((ctrl && key == 'C') || (ctrl && key == VK_INSERT))
        Copy();
    else if ((ctrl && key == 'V') || (Exactly(shift, Qt::ShiftModifier) && key == VK_INSERT))
        Paste();
    else if (ctrl && key == 'A')
        SelectAll();
    else if (ctrl && key == 'G')
        ShowGoToPrompt();
    else if (ctrl && key == 'F')
        ShowFindPrompt();
    else if (key == VK_F1 + 2 && Exactly(shift, Qt::NoModifier))
        FindNext();
    else if (key == VK_F1 + 2 && Exactly(shift, Qt::ShiftModifier))
        FindPrevious();
    else if (key == VK_ESCAPE && Searching())
        StopSearch();
    else
        return false;
    altReleased_ = false;
    return true;
}

void THexEditor::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool data = DataSize() > 0;
    menu->addAction(QStringLiteral("Copiar"), this, &THexEditor::Copy)->setEnabled(data);
    QMenu *as = menu->addMenu(QStringLiteral("Copiar como"));
    as->setEnabled(data);
    const std::pair<const char *, THexCopyFormat> formats[] = {
        {"Volcado hexadecimal", THexCopyFormat::HexDump},
        {"Secuencia hexadecimal", THexCopyFormat::HexStream},
        {"Matriz C", THexCopyFormat::CArray},
        {"Base64", THexCopyFormat::Base64},
        {"Texto", THexCopyFormat::Characters},
    };
    for (const auto &[name, format] : formats) {
        const THexCopyFormat f = format;
        as->addAction(QString::fromUtf8(name), this, [this, f] { CopyAs(f); });
    }
    menu->addAction(QStringLiteral("Pegar"), this, [this] { Paste(); });
    menu->addAction(QStringLiteral("Seleccionar todo"), this, &THexEditor::SelectAll)
        ->setEnabled(data);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Ir a…"), this, &THexEditor::ShowGoToPrompt);
    menu->addAction(QStringLiteral("Buscar…"), this, &THexEditor::ShowFindPrompt);
    menu->popup(event->globalPos());
    event->accept();
}
