#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// True when this process may open packet sockets (root or CAP_NET_RAW).
bool HaveCaptureRights();

// A UDP socket bound to an address and an ephemeral port; closed when destroyed.
class UdpEndpoint
{
public:
    // Bound in the network namespace `netns` (a name under /run/netns) when one is given.
    explicit UdpEndpoint(const char *address, const QString &netns = QString());
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint &) = delete;
    UdpEndpoint &operator=(const UdpEndpoint &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    std::uint16_t Port() const { return port_; }
    bool SendTo(const char *address, std::uint16_t port, const QByteArray &payload) const;

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A veth pair whose far end lives in a network namespace of its own, both made on
// construction and removed on destruction, whatever happened in between.
class TestNetwork
{
public:
    TestNetwork();
    ~TestNetwork();
    TestNetwork(const TestNetwork &) = delete;
    TestNetwork &operator=(const TestNetwork &) = delete;

    bool IsUp() const { return error_.isEmpty(); }
    QString Error() const { return error_; }
    QString Namespace() const { return netns_; }
    QByteArray LocalAddress() const { return local_; }
    QByteArray FarAddress() const { return far_; }
    // Deletes the veth pair while the namespace stays.
    bool RemoveLink();
    // Takes the local end down or up again.
    bool SetLinkUp(bool up);

private:
    bool Run(const QStringList &arguments);
    void TearDown();

    QString netns_;
    QString localLink_;
    QString farLink_;
    QByteArray local_;
    QByteArray far_;
    QString error_;
};
