// SPDX-License-Identifier: MIT
#include "listbar.h"

#include "buttonaction.h"
#include "fieldmark.h"

#include "packets/displayfilter.h"
#include "packets/statustext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// mainwindow.cpp has a constant of the same name and value, which it adds to the window's height;
// change both together.
constexpr int FilterBarHeight = 30;

const QString DisplayFilterTip = QStringLiteral(
    "Muestra solo las filas que cumplen el filtro: textos de columna (udp, 10.0.0.1, 53) o "
    "campos (src=, dst=, ip=, port=, sport=, dport=, proto=, len) con = != < <= > >=, unidos "
    "por and (o blancos), or, not y paréntesis. Ejemplos: tcp or port=53, "
    "not ip=10.0.0.0/8, port=1000-2000 len>=100. Campos descodificados: ttl<64, "
    "flags=SYN+ACK, icmp=eco, dns~ejemplo, info~\"texto\", bad (con algún problema)");

} // namespace

TListBar::TListBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel2"));
    setFixedHeight(FilterBarHeight);
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(2, 2, 4, 3);
    bar->setSpacing(4);
    const auto makeButton = [this](const char *name, const char *caption) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(75, 25);
        return button;
    };
    OpenButton = makeButton("OpenButton", "A&brir…");
    SaveButton = makeButton("SaveButton", "&Guardar…");
    OpenButton->setToolTip(QStringLiteral("Leer un archivo pcap o pcapng en la lista"));
    SaveButton->setToolTip(QStringLiteral("Guardar las filas como archivo pcap"));
    connect(OpenButton, &QPushButton::clicked, this, &TListBar::OpenClicked);
    connect(SaveButton, &QPushButton::clicked, this, &TListBar::SaveClicked);
    bar->addWidget(OpenButton);
    bar->addWidget(SaveButton);
    bar->addSpacing(8);
    DisplayFilterLabel = new QLabel(QStringLiteral("&Mostrar"), this);
    DisplayFilterLabel->setObjectName(QStringLiteral("DisplayFilterLabel"));
    bar->addWidget(DisplayFilterLabel);
    DisplayFilterEdit = new QLineEdit(this);
    DisplayFilterEdit->setObjectName(QStringLiteral("DisplayFilterEdit"));
    DisplayFilterEdit->setPlaceholderText(
        QStringLiteral("p. ej. tcp or port=53, not ip=10.0.0.0/8"));
    DisplayFilterEdit->setClearButtonEnabled(true);
    DisplayFilterLabel->setBuddy(DisplayFilterEdit);
    connect(DisplayFilterEdit, &QLineEdit::textChanged, this, &TListBar::DisplayFilterTextChanged);
    bar->addWidget(DisplayFilterEdit, 1);
    bar->addSpacing(8);
    FollowCheck = new QCheckBox(this);
    FollowCheck->setObjectName(QStringLiteral("FollowCheck"));
    SetFollowPaused(false); // its caption and tooltip
    connect(FollowCheck, &QCheckBox::toggled, this, &TListBar::FollowToggled);
    bar->addWidget(FollowCheck);
    MarkField(DisplayFilterEdit, QString(), DisplayFilterTip);
}

void TListBar::SetOpenEnabled(bool enabled)
{
    OpenButton->setEnabled(enabled);
}

QString TListBar::DisplayFilterText() const
{
    return DisplayFilterEdit->text();
}

void TListBar::SetDisplayFilterText(const QString &text)
{
    DisplayFilterEdit->setText(text);
}

void TListBar::AddTool(QWidget *tool)
{
    tool->setParent(this);
    layout()->addWidget(tool);
}

void TListBar::SetFollowPaused(bool paused)
{
    FollowCheck->setText(paused ? QStringLiteral("&Seguir (en pausa)") : QStringLiteral("&Seguir"));
    FollowCheck->setToolTip(
        paused ? QStringLiteral("En pausa mientras hay una fila elegida o la lista no está al "
                                "final: vuelva al final de la lista para seguir")
               : QStringLiteral("Mantener a la vista la fila más reciente mientras llegan "
                                "datagramas"));
}

void TListBar::SetSaveEnabled(bool enabled)
{
    SaveButton->setEnabled(enabled);
}

void TListBar::BindActions(QAction *open, QAction *save, QAction *follow)
{
    TButtonAction::Bind(open, OpenButton);
    TButtonAction::Bind(save, SaveButton);
    TButtonAction::Bind(follow, FollowCheck);
}

QWidget *TListBar::DisplayFilterField() const
{
    return DisplayFilterEdit;
}

QWidget *TListBar::ChainTabOrder(QWidget *previous)
{
    // The casts give the list's elements one type, which the loop needs to deduce it. The order
    // here is the tab order.
    for (QWidget *control :
         {static_cast<QWidget *>(OpenButton), static_cast<QWidget *>(SaveButton),
          static_cast<QWidget *>(DisplayFilterEdit), static_cast<QWidget *>(FollowCheck)}) {
        setTabOrder(previous, control);
        previous = control;
    }
    return previous;
}

// Applied as typed; the terms it cannot read are underlined and named, and hide nothing.
void TListBar::DisplayFilterTextChanged()
{
    // The text is parsed untrimmed, so that the positions of the terms also fit the field when
    // they are underlined below.
    const TDisplayFilter filter = TDisplayFilter::Parse(DisplayFilterEdit->text());
    QStringList unreadable;
    for (const auto &[start, length] : filter.UnreadableTerms())
        unreadable << QuotedText(filter.Text().mid(start, length));
    // An empty reason brings back the usual tooltip and removes the tint, so a corrected filter
    // clears its own mark.
    MarkField(
        DisplayFilterEdit,
        unreadable.isEmpty()
            ? QString()
            : QStringLiteral("No se entiende %1: no oculta nada.").arg(unreadable.join(u", ")),
        DisplayFilterTip);
    UnderlineSpans(DisplayFilterEdit, filter.UnreadableTerms());
    // Sent after each change of the text, even if the terms are the same or some are unreadable;
    // the receiver compares. The filter is a local, so a directly called slot may use the
    // reference only during the call.
    emit DisplayFilterEdited(filter);
}
