// SPDX-License-Identifier: MIT
#pragma once

#include <QStatusBar>

class QProgressBar;
class QTimer;
class QLabel;
class TElidedLabel;
class TPacketFeed;
class TPacketSource;
class TPacketListModel;

// The window's status line, two lines high. The first tells what the list holds and where it
// comes from ("Capturando en lo (127.0.0.1) desde 10:22:33 · 12.345 filas · 0 descartados por
// el núcleo", and the rows a keep limit dropped when one is set), refreshed twice a second
// while a source runs, or a note in its place (why a capture did not start) until the state
// changes; a notice (a file saved) shows over it for a few seconds. What the source saw and did
// not show ends the first line ("· 37 datagramas IPv6 sin mostrar (Ver › Incluir IPv6) · 5
// tramas sin mostrar (5 ARP)"). The second line reads the values at the hex view's cursor. On
// the right, the count of TCP and UDP rows of this machine's sockets without an owner ("3 filas
// sin proceso"), and while a file is read, a progress bar that shows how much of it. A line
// longer than the window is cut short with "…" and shown whole in its tooltip: no text changes
// the window's size.
class TStatusLine : public QStatusBar
{
    Q_OBJECT

public:
    TStatusLine(const TPacketFeed &feed, const TPacketListModel &list, QWidget *parent = nullptr);

    // The first line as it stands (a notice while one shows), and the second.
    QString Text() const;
    QString CursorValuesText() const;
    QString UnownedText() const;

    // Shows the note in place of the state until the next note; an empty note shows the state.
    // `detail` goes in the tooltip (the original words of a reason the note gives in Spanish).
    void ShowNote(const QString &note, const QString &detail = QString());
    // Shows the notice over the first line for a few seconds.
    void ShowNotice(const QString &notice);
    // Refreshes the first line now; with `running`, twice a second from now on, else no more.
    void Update();
    void SetRunning(bool running);
    void ShowCursorValues(const QString &text);

private:
    QString StateText() const;
    static QString LeftOutText(const TPacketSource &source);
    void ShowProgress();

    const TPacketFeed &feed_;
    const TPacketListModel &list_;
    TElidedLabel *StatusLabel = nullptr;
    TElidedLabel *CursorValueLabel = nullptr;
    QLabel *UnownedLabel = nullptr;
    QProgressBar *IndexProgress = nullptr;
    QTimer *timer_ = nullptr;
    QString note_;
    QString noteDetail_;
};
