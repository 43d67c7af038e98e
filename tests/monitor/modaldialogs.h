// SPDX-License-Identifier: MIT
#pragma once

// Answering the modal dialogs that a window opens while a test drives it: a question, then a
// file dialog, "Acerca de".

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// While it lives, answers the modal dialogs shown, one after another, each with the next of
// `answers`, from the dialog's own event loop; an answer must close its dialog. A dialog that
// comes after the last answer is closed and counted as unexpected, so that no test waits on it.
class TModalAnswer : public QObject
{
public:
    using TAnswer = std::function<void(QWidget *dialog)>;

    explicit TModalAnswer(TAnswer answer)
        : TModalAnswer(std::vector<TAnswer>{std::move(answer)})
    {}
    explicit TModalAnswer(std::vector<TAnswer> answers)
        : answers_(std::move(answers))
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }

    // How many dialogs were answered, and how many came with no answer left.
    int Answered() const { return int(next_); }
    int Unexpected() const { return unexpected_; }

private:
    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || (last_ && last_ == modal))
            return;
        last_ = modal;
        if (next_ == answers_.size()) {
            ++unexpected_;
            modal->close();
            return;
        }
        answers_[next_++](modal);
    }

    std::vector<TAnswer> answers_;
    std::size_t next_ = 0;
    int unexpected_ = 0;
    QPointer<QWidget> last_; // the dialog answered last, while it lives
    QTimer timer_;
};

// An answer to a file dialog: the file at `path`. The dialog is accepted as it stands, without
// the checks of its own Open or Save button, which look the folder up in the background and may
// not have it yet.
inline TModalAnswer::TAnswer ChooseFile(const QString &path)
{
    return [path](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files) {
            dialog->close();
            return;
        }
        // Typed in whole, so that the folder the dialog shows does not matter.
        files->selectFile(path);
        if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(path).absoluteFilePath());
        files->QDialog::accept();
    };
}

// An answer that clicks the dialog's button of that object name (or rejects the dialog when it
// has none).
inline TModalAnswer::TAnswer ClickButton(const char *name)
{
    return [name](QWidget *dialog) {
        if (auto *button = dialog->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            button->click();
        else if (auto *plain = qobject_cast<QDialog *>(dialog))
            plain->reject();
    };
}
