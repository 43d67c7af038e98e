// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

// Tells when the machine's IPv4 and IPv6 interface addresses change (an address added or removed,
// an interface gone), from the kernel's routing notifications (a netlink socket of the address
// group). A burst of changes, as when an interface comes up with several addresses, is told
// once, a moment after it ends; without netlink none is. No widget inside; the events arrive on
// the thread that made it.
class TAddressWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TAddressWatcher(QObject *parent = nullptr);
    ~TAddressWatcher() override;

signals:
    void AddressesChanged();

private:
    void ReadNotifications();

    int socket_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    QTimer *settle_ = nullptr;
};
