// SPDX-License-Identifier: MIT
#pragma once

// Answering the modal dialogs that a window opens while a test drives it: a question, a file
// dialog, "Acerca de".

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// While it lives, calls `answer` once with the first modal dialog shown, from the dialog's
// own event loop; `answer` must close it.
class TModalAnswer : public QObject
{
public:
    explicit TModalAnswer(std::function<void(QWidget *dialog)> answer)
        : answer_(std::move(answer))
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer_.stop();
            answered_ = true;
            answer_(modal);
        });
        timer_.start();
    }

    bool Answered() const { return answered_; }

private:
    std::function<void(QWidget *)> answer_;
    QTimer timer_;
    bool answered_ = false;
};
