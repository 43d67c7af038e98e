// SPDX-License-Identifier: MIT
// THexEditor: copy and paste, select all, go to, find, the values at the cursor, their keys
// and the context menu. The texts and the search are plain objects (hextexts, TByteFinder)
// and the control picks the bytes, runs the edits and moves the cursor; the view holds the
// clipboard, the prompt and the search's steps between events.
#include "hexeditor_p.h"

#include "hexprompt.h"

#include "platform/keyboard.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>

namespace {

// What one step of a search may try between two turns of the event loop: a 256 MiB search
// then lets events through a few dozen times, so that Esc stops it at once.
constexpr qint64 SearchStep = 8 << 20;

} // namespace

THexTextLayout THexEditor::Private::TextLayout() const
{
    THexTextLayout layout;
    layout.BytesPerLine = Rows().BytesPerLine;
    layout.BytesPerColumn = std::min(q->BytesPerColumn(), Rows().BytesPerLine);
    layout.OffsetDisplay = offsetDisplay;
    layout.OffsetSeparator = offsetSeparator;
    layout.OffsetColumnChars = offsetColumnChars;
    layout.Translation = control.Translation();
    layout.MaskChar = maskChar;
    layout.MaskWhiteSpaces = maskWhiteSpaces;
    return layout;
}

void THexEditor::Copy()
{
    CopyAs(d_->control.Cursor().CharArea ? THexCopyFormat::Characters : THexCopyFormat::Digits);
}

void THexEditor::CopyAs(THexCopyFormat format)
{
    if (const auto text = d_->control.CopyText(format, d_->TextLayout()))
        QGuiApplication::clipboard()->setText(*text);
}

bool THexEditor::Paste()
{
    return d_->control.Paste(QGuiApplication::clipboard()->text());
}

void THexEditor::SelectAll()
{
    d_->control.SelectAll();
}

bool THexEditor::GoTo(const QString &offset, QString *reason)
{
    return d_->control.GoTo(offset, reason);
}

TCursorValues THexEditor::CursorValues() const
{
    return d_->control.CursorValues();
}

QString THexEditor::CursorValuesText() const
{
    return CursorValues().Text();
}

bool THexEditor::Find(
    const QString &pattern, bool asText, bool ignoreCase, bool forward, QString *reason)
{
    const auto parsed = asText
                            ? TByteFinder::TextPattern(pattern, Translation(), ignoreCase, reason)
                            : TByteFinder::HexPattern(pattern, reason);
    if (!parsed)
        return false;
    d_->StartSearch(*parsed, d_->control.CaretPosition(), forward);
    return true;
}

void THexEditor::FindNext()
{
    if (const auto &pattern = d_->finder.LastPattern())
        d_->StartSearch(*pattern, qint64(d_->control.CaretPosition()) + 1, true);
    else
        ShowFindPrompt();
}

void THexEditor::FindPrevious()
{
    if (const auto &pattern = d_->finder.LastPattern())
        d_->StartSearch(*pattern, qint64(d_->control.CaretPosition()) - 1, false);
    else
        ShowFindPrompt();
}

bool THexEditor::Searching() const
{
    return d_->finder.Running();
}

THexPrompt *THexEditor::Prompt() const
{
    return d_->prompt;
}

void THexEditor::Private::StartSearch(const TByteFinder::Pattern &pattern,
                                      qint64 from,
                                      bool forward)
{
    finder.Start(pattern, from, forward, control.DataSize());
    if (prompt)
        prompt->ShowMessage(QStringLiteral("Buscando…"));
    StepSearch();
}

// One step of the search, then back to the event loop until it ends.
void THexEditor::Private::StepSearch()
{
    const TByteFinder::Outcome outcome = finder.Step(control.Document().Store(), SearchStep);
    if (outcome == TByteFinder::Outcome::Running) {
        searchTimer.start();
        return;
    }
    searchTimer.stop();
    QString message;
    int position = -1;
    if (outcome == TByteFinder::Outcome::Found) {
        position = int(finder.Match());
        control.SelectRun(position, position + int(finder.LastPattern()->Bytes.size()) - 1);
        if (finder.Wrapped())
            message = finder.Forward() ? QStringLiteral("Se siguió desde el principio")
                                       : QStringLiteral("Se siguió desde el final");
    } else {
        message = QStringLiteral("No se encontró");
    }
    if (prompt)
        prompt->ShowMessage(message);
    emit q->searchFinished(position, finder.Wrapped());
}

// The rows the bar takes from the view may have held the cursor: it is scrolled back into
// sight.
void THexEditor::Private::KeepCursorInView()
{
    const int visible = q->VisibleRowCount();
    if (visible <= 0 || q->Row() < q->TopRow() + visible)
        return;
    q->SetTopRow(q->Row() - visible + 1);
    CaretToCursorCell();
}

void THexEditor::StopSearch()
{
    if (!d_->finder.Running())
        return;
    d_->finder.Stop();
    d_->searchTimer.stop();
    if (d_->prompt)
        d_->prompt->ShowMessage(QStringLiteral("Búsqueda detenida"));
    emit searchFinished(-1, d_->finder.Wrapped());
}

void THexEditor::ShowGoToPrompt()
{
    d_->PlacePrompt();
    d_->prompt->Open(THexPrompt::Kind::GoTo);
    d_->KeepCursorInView();
}

// A search from the character area looks for text, from the digit area for bytes.
void THexEditor::ShowFindPrompt()
{
    d_->PlacePrompt();
    d_->prompt->SetAsText(d_->control.Cursor().CharArea);
    d_->prompt->Open(THexPrompt::Kind::Find);
    d_->KeepCursorInView();
}

// The bar lies along the foot of the view, as wide as its rows, in a margin taken from the
// rows' area while it is open: the rows above it are all the view shows, so scrolling, paging
// and Go to keep the cursor clear of it.
void THexEditor::Private::PlacePrompt()
{
    if (!prompt) {
        prompt = new THexPrompt(q);
        QObject::connect(prompt, &THexPrompt::accepted, q, [this] { PromptAccepted(); });
        QObject::connect(prompt, &THexPrompt::findAgain, q,
                         [this](bool forward) { forward ? q->FindNext() : q->FindPrevious(); });
        QObject::connect(prompt, &THexPrompt::escaped, q, [this] {
            if (q->Searching()) {
                q->StopSearch();
                return;
            }
            ClosePrompt();
        });
    }
    const int height = prompt->sizeHint().height();
    q->setViewportMargins(0, 0, 0, height);
    const QRect rows = q->viewport()->geometry();
    prompt->setGeometry(rows.left(), rows.bottom() + 1, rows.width(), height);
}

void THexEditor::Private::ClosePrompt()
{
    prompt->hide();
    q->setViewportMargins(0, 0, 0, 0);
    q->setFocus();
}

void THexEditor::Private::PromptAccepted()
{
    QString reason;
    if (prompt->CurrentKind() == THexPrompt::Kind::GoTo) {
        if (!q->GoTo(prompt->Input(), &reason)) {
            prompt->ShowMessage(reason);
            return;
        }
        ClosePrompt();
        return;
    }
    if (!q->Find(prompt->Input(), prompt->AsText(), prompt->IgnoreCase(), true, &reason))
        prompt->ShowMessage(reason);
}

void THexEditor::resizeEvent(QResizeEvent *event)
{
    TCustomGrid::resizeEvent(event);
    if (d_->prompt && d_->prompt->isVisible())
        d_->PlacePrompt();
}

// The keys of the clipboard, go to and find; they come before the Insert key, so that
// Ctrl+Insert copies and Shift+Insert pastes. A handled key types nothing afterwards, also
// right after Alt.
bool THexEditor::Private::HandleToolKey(Qt::KeyboardModifiers shift, int key)
{
    const bool ctrl = Exactly(shift, Qt::ControlModifier);
    if ((ctrl && key == 'C') || (ctrl && key == VK_INSERT))
        q->Copy();
    else if ((ctrl && key == 'V') || (Exactly(shift, Qt::ShiftModifier) && key == VK_INSERT))
        q->Paste();
    else if (ctrl && key == 'A')
        q->SelectAll();
    else if (ctrl && key == 'G')
        q->ShowGoToPrompt();
    else if (ctrl && key == 'F')
        q->ShowFindPrompt();
    else if (key == VK_F1 + 2 && Exactly(shift, Qt::NoModifier))
        q->FindNext();
    else if (key == VK_F1 + 2 && Exactly(shift, Qt::ShiftModifier))
        q->FindPrevious();
    else if (key == VK_ESCAPE && q->Searching())
        q->StopSearch();
    else
        return false;
    control.SetAltReleased(false);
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
