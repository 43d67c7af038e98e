// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;

// The small bar a hex view shows along its foot to ask for an offset to go to or for what to
// find: a title, the line to type in, for a search whether it is text and whether case counts,
// and a line for what came of the last try. Enter raises `accepted`, Esc `escaped` (the view
// stops a running search or closes the bar), F3 and Shift+F3 `findAgain`.
class THexPrompt : public QFrame
{
    Q_OBJECT

public:
    enum class Kind { GoTo, Find };

    explicit THexPrompt(QWidget *parent);

    // Shows the bar for one kind of question, the line focused and its text selected. Each kind
    // keeps its own text: Go to shows the last offset asked for, Find the last pattern.
    void Open(Kind kind);
    Kind CurrentKind() const { return kind_; }
    QString Input() const;
    bool AsText() const;
    void SetAsText(bool value);
    bool IgnoreCase() const;
    void SetIgnoreCase(bool value);
    // What came of the last try; empty clears it.
    void ShowMessage(const QString &message);
    QString Message() const;
    QLineEdit *Line() const { return line_; }

signals:
    void accepted();
    void escaped();
    void findAgain(bool forward);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Keys the line leaves (Enter after it has taken it, arrows, function keys) end here:
    // they are the bar's, never the view's.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Kind kind_ = Kind::GoTo;
    QString otherText_; // the line's text of the kind not shown
    QLabel *title_;
    QLineEdit *line_;
    QCheckBox *asText_;
    QCheckBox *ignoreCase_;
    QLabel *message_;
};
