// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A veth pair whose far end lives in a network namespace of its own, both made on
// construction and removed on destruction, whatever happened in between. IPv4 alone unless
// asked for IPv6: a link coming up with IPv6 sends neighbour discovery and multicast listener
// reports of its own, which a count of the flood's datagrams would meet; with IPv6, each end
// gets its link-local address (fe80::…) once the pair is up.
class TestNetwork
{
public:
    enum class TFamilies { IPv4, IPv4AndIPv6 };

    explicit TestNetwork(TFamilies families = TFamilies::IPv4);
    ~TestNetwork();
    TestNetwork(const TestNetwork &) = delete;
    TestNetwork &operator=(const TestNetwork &) = delete;

    bool IsUp() const { return error_.isEmpty(); }
    QString Error() const { return error_; }
    QString Namespace() const { return netns_; }
    QString LocalLink() const { return localLink_; }
    QByteArray LocalAddress() const { return local_; }
    QByteArray FarAddress() const { return far_; }
    // Deletes the veth pair while the namespace stays.
    bool RemoveLink();
    // Takes the local end down or up again.
    bool SetLinkUp(bool up);
    // Sets the MTU of both ends (a veth pair takes up to 65,535).
    bool SetMtu(int mtu);
    // Gives the far end a fixed hardware address and the local end a permanent neighbour
    // entry for it, so that no datagram waits for address resolution or is dropped by it.
    bool PinFarNeighbour();

private:
    bool Run(const QStringList &arguments);
    bool WriteLocalSetting(const QString &path, const QByteArray &value);
    void TearDown();

    QString netns_;
    QString localLink_;
    QString farLink_;
    QByteArray local_;
    QByteArray far_;
    QString error_;
};
