// SPDX-License-Identifier: MIT
#include "addresswatcher.h"

#include "netlinkmessages.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Milliseconds of quiet before the change is told. Changes read at 0, 40 and 90 ms give one
// signal, at about 190 ms.
constexpr int SettleMs = 100;

} // namespace

TAddressWatcher::TAddressWatcher(QObject *parent)
    : QObject(parent)
    , socket_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE))
{
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(SettleMs);
    connect(settle_, &QTimer::timeout, this, &TAddressWatcher::AddressesChanged);
    if (socket_ < 0)
        return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    // Link messages are joined too, so an interface that comes, goes or changes state also counts
    // as a change.
    local.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_LINK;
    if (::bind(socket_, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(socket_);
        // Marks the socket as gone, so that the destructor does not close the same number again.
        socket_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TAddressWatcher::ReadNotifications);
}

TAddressWatcher::~TAddressWatcher()
{
    // Deleted by hand because a child object would go only after this body, and the notifier must
    // not outlive the descriptor it watches.
    delete notifier_;
    if (socket_ >= 0)
        ::close(socket_);
}

// What the kernel says is read only to empty the socket: the addresses are listed anew once the
// burst is over. A full socket (ENOBUFS) lost some notifications, which is a change all the same.
void TAddressWatcher::ReadNotifications()
{
    // Aligned because the bytes are read in place as message headers.
    alignas(nlmsghdr) char buffer[8192];
    bool changed = false;
    // Reads until the non-blocking socket has nothing left (EAGAIN), which leaves through the
    // break below.
    for (;;) {
        const ssize_t length = ::recv(socket_, buffer, sizeof buffer, 0);
        if (length < 0) {
            if (errno == ENOBUFS)
                changed = true;
            if (errno == EINTR || errno == ENOBUFS)
                continue;
            break;
        }
        if (length == 0)
            break;
        std::size_t left = std::size_t(length);
        for (auto *header = reinterpret_cast<const nlmsghdr *>(buffer);
             NetlinkMessageFits(header, left); header = NextNetlinkMessage(header, left)) {
            switch (header->nlmsg_type) {
            case RTM_NEWADDR:
            case RTM_DELADDR:
            case RTM_NEWLINK:
            case RTM_DELLINK:
                changed = true;
                break;
            default:
                break;
            }
        }
    }
    // Starting a running timer restarts it, so each further change puts the signal off again.
    if (changed)
        settle_->start();
}
