// SPDX-License-Identifier: MIT
#include "statusline.h"

#include "elidedlabel.h"

#include "packets/packetfeed.h"
#include "packets/packetlistmodel.h"
#include "packets/statustext.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Composes the status bar's texts from the feed and the list, which it holds by const reference,
// so both must outlive it. Update does the main work: it puts the note or the state in the first
// line, then sets the count of rows without a process and the progress bar. The timer calls it
// while SetRunning is on, and ShowNote calls it directly. Notices take another way, QStatusBar's
// temporary message, which leaves the label's text untouched; Text returns whichever of the two is
// showing.
constexpr int StatusBarHeight = 34; // two lines: the list's state, the values at the cursor
constexpr int StatusIntervalMs = 500;
constexpr int NoticeMs = 8000;

// "-" is the name for standard input; a path is cut to its file name, so "/tmp/a.pcap" reads
// "a.pcap".
QString FileLabel(const QString &path)
{
    return path == QLatin1String("-") ? QStringLiteral("la entrada estándar")
                                      : QFileInfo(path).fileName();
}

} // namespace

// Lays out the bar without filling in the state: that needs a first Update, and the timer stays
// idle until SetRunning(true).
TStatusLine::TStatusLine(const TPacketFeed &feed, const TPacketListModel &list, QWidget *parent)
    : QStatusBar(parent)
    , feed_(feed)
    , list_(list)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setFixedHeight(StatusBarHeight);
    setSizeGripEnabled(false);
    // QStatusBar places its items side by side, so the two lines are stacked in a widget of their
    // own, which takes the spare width.
    auto *lines = new QWidget(this);
    auto *stack = new QVBoxLayout(lines);
    stack->setContentsMargins(2, 0, 2, 0);
    stack->setSpacing(0);
    StatusLabel = new TElidedLabel(lines);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    stack->addWidget(StatusLabel);
    CursorValueLabel = new TElidedLabel(lines);
    CursorValueLabel->setObjectName(QStringLiteral("CursorValueLabel"));
    stack->addWidget(CursorValueLabel);
    addWidget(lines, 1);
    UnownedLabel = new QLabel(this);
    UnownedLabel->setObjectName(QStringLiteral("UnownedLabel"));
    UnownedLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    UnownedLabel->setContentsMargins(0, 0, 4, 0);
    addPermanentWidget(UnownedLabel);
    IndexProgress = new QProgressBar(this);
    IndexProgress->setObjectName(QStringLiteral("IndexProgress"));
    // Steps of a tenth of a percent, so the bar moves smoothly in a large file; %p still prints
    // whole percents, 425 as 42.
    IndexProgress->setRange(0, 1000);
    IndexProgress->setFormat(QStringLiteral("%p %"));
    IndexProgress->setFixedWidth(120);
    IndexProgress->setToolTip(QStringLiteral("Leído del archivo; Esc detiene la lectura"));
    IndexProgress->hide();
    addPermanentWidget(IndexProgress);
    timer_ = new QTimer(this);
    timer_->setInterval(StatusIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TStatusLine::Update);
}

// currentMessage() is empty unless a notice is showing, and then the label's text counts.
QString TStatusLine::Text() const
{
    const QString message = currentMessage();
    return message.isEmpty() ? StatusLabel->text() : message;
}

QString TStatusLine::CursorValuesText() const
{
    return CursorValueLabel->text();
}

void TStatusLine::ShowCursorValues(const QString &text)
{
    CursorValueLabel->SetText(text);
}

void TStatusLine::ShowNote(const QString &note, const QString &detail)
{
    // A new note is news: it shows at once, over a notice still showing.
    if (!note.isEmpty())
        clearMessage();
    note_ = note;
    // An empty note drops its detail too, since the state has none.
    noteDetail_ = note.isEmpty() ? QString() : detail;
    // Called directly because the timer may be stopped, as it is when nothing runs.
    Update();
}

// The note is cleared first, so that the state is what appears when the notice runs out after 8
// seconds.
void TStatusLine::ShowNotice(const QString &notice)
{
    ShowNote(QString());
    showMessage(notice, NoticeMs);
}

// Touches only the timer. After stopping, the last texts stay until someone calls Update, so final
// counts need one more call.
void TStatusLine::SetRunning(bool running)
{
    if (running)
        timer_->start();
    else
        timer_->stop();
}

void TStatusLine::Update()
{
    // A note wins at each tick, so a running timer does not overwrite it; only another ShowNote or
    // a ShowNotice removes it.
    if (note_.isEmpty())
        StatusLabel->SetText(StateText());
    else
        StatusLabel->SetText(note_, noteDetail_);
    // TCP and UDP rows of this machine's sockets whose process could not be found, while a
    // capture runs and after it.
    const std::uint64_t unowned = list_.UnownedRows();
    // During a live capture the count shows even at zero; otherwise it shows only when there are
    // such rows.
    UnownedLabel->setText(feed_.Running() == TPacketSource::Kind::Live || unowned > 0
                              ? CountText(unowned, "fila sin proceso", "filas sin proceso")
                              : QString());
    ShowProgress();
}

void TStatusLine::ShowProgress()
{
    const TPacketSource &source = feed_.Source();
    const std::uint64_t total = source.BytesToRead();
    // A total of 0 gives nothing to measure against, and this test also keeps the division below
    // from dividing by zero.
    const bool reading = source.Running() == TPacketSource::Kind::File && total > 0;
    // 300 bytes of 1200 give 250, a quarter of the bar. The min keeps the value within 1000 should
    // more be read than was announced, and multiplying before dividing keeps the fraction in whole
    // numbers.
    if (reading)
        IndexProgress->setValue(
            int(std::min<std::uint64_t>(source.BytesRead(), total) * 1000 / total));
    IndexProgress->setVisible(reading);
}

QString TStatusLine::UnownedText() const
{
    return UnownedLabel->text();
}

// Joins the first line from left to right: what the source is doing, the rows, then the parts that
// apply at the moment.
QString TStatusLine::StateText() const
{
    const TPacketSource &source = feed_.Source();
    QString state;
    bool showDrops = false;
    switch (source.Running()) {
    case TPacketSource::Kind::Live: {
        // Relies on the source having a session whenever it reports Live; the pointer is not
        // tested.
        const TCaptureSession &session = *source.Session();
        state = QStringLiteral("Capturando en %1 (%2) desde %3")
                    .arg(session.InterfaceName(), session.AddressText(),
                         source.Started().toString(QStringLiteral("HH:mm:ss")));
        showDrops = true;
        break;
    }
    case TPacketSource::Kind::File:
        state = QStringLiteral("Leyendo %1").arg(FileLabel(source.FileName()));
        break;
    case TPacketSource::Kind::None: {
        // With nothing running, the line still names what was read last: "-" gives the standard
        // input text, a path gives "Archivo: a.pcap", and an empty name gives "Detenido".
        const QString &ended = feed_.EndedFile();
        if (ended == QLatin1String("-"))
            state = QStringLiteral("Entrada estándar terminada");
        else if (!ended.isEmpty())
            state = QStringLiteral("Archivo: %1").arg(FileLabel(ended));
        else
            state = QStringLiteral("Detenido");
        break;
    }
    }
    QString text
        = state + QStringLiteral(" · ") + CountText(quint64(list_.TotalRows()), "fila", "filas");
    // TotalRows counts the whole list and rowCount what the filter lets through, as in "1200
    // filas, 80 mostradas"; without a filter the second number is omitted.
    if (!list_.DisplayFilter().IsEmpty())
        text
            += QStringLiteral(", ") + CountText(quint64(list_.rowCount()), "mostrada", "mostradas");
    if (const int edited = list_.EditedRows(); edited > 0)
        text += QStringLiteral(" · ")
                + CountText(quint64(edited), "fila modificada", "filas modificadas");
    // Shown at zero too, which tells the user that the kernel dropped nothing.
    if (showDrops)
        text += QStringLiteral(" · ")
                + CountText(source.KernelDrops(), "descartado por el núcleo",
                            "descartados por el núcleo");
    if (list_.KeepLimit().IsSet())
        text += QStringLiteral(" · ")
                + CountText(list_.DroppedByLimit(), "descartado por el límite de",
                            "descartados por el límite de")
                + u' ' + KeepLimitText(list_.KeepLimit());
    // Checked only while nothing runs, so a cancelled reading is not reported beside a source that
    // is running now.
    if (source.Running() == TPacketSource::Kind::None && feed_.ReadingCancelled())
        text += QStringLiteral(" · lectura cancelada");
    return text + LeftOutText(source);
}

// What the capture or the file saw and did not show, so that "nothing appears" has an answer:
// nothing when every frame was shown.
QString TStatusLine::LeftOutText(const TPacketSource &source)
{
    // The counters can change while this runs, so each is loaded once into a local: the test and
    // the text then use the same number.
    const TLeftOutFrames &left = source.LeftOut();
    QString text;
    if (const std::uint64_t ipv6 = left.IPv6.load(); ipv6 > 0)
        text += QStringLiteral(" · ")
                + CountText(ipv6, "datagrama IPv6 sin mostrar", "datagramas IPv6 sin mostrar")
                + (source.IncludeIPv6() ? QStringLiteral(" (se mostrarán desde la próxima captura)")
                                        : QStringLiteral(" (Ver › Incluir IPv6)"));
    const std::uint64_t arp = left.Arp.load();
    const std::uint64_t other = left.Other.load();
    // The sum leads and the kinds above zero follow in brackets: 5 and 2 give "7 tramas sin
    // mostrar (5 ARP, 2 de otro tipo)".
    if (arp + other > 0) {
        QStringList kinds;
        if (arp > 0)
            kinds << CountText(arp, "ARP", "ARP");
        if (other > 0)
            kinds << CountText(other, "de otro tipo", "de otro tipo");
        text += QStringLiteral(" · ")
                + CountText(arp + other, "trama sin mostrar", "tramas sin mostrar")
                + QStringLiteral(" (") + kinds.join(QStringLiteral(", ")) + u')';
    }
    return text;
}
