// SPDX-License-Identifier: MIT
#include "netnssocket.h"

#include <QFile>

#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

int SocketInNamespace(const QString &netns, int type, int protocol, int family)
{
    if (netns.isEmpty())
        return socket(family, type | SOCK_CLOEXEC, protocol);
    // Only a thread of its own enters the namespace, so the rest of the process is not moved.
    int fd = -1;
    std::thread maker([&] {
        const QByteArray path = QFile::encodeName(QStringLiteral("/run/netns/") + netns);
        const int nsfd = open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (nsfd < 0)
            return;
        if (setns(nsfd, CLONE_NEWNET) == 0)
            fd = socket(family, type | SOCK_CLOEXEC, protocol);
        close(nsfd);
    });
    maker.join();
    return fd;
}
