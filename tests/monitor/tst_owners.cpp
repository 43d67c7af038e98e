// SPDX-License-Identifier: MIT
// Owners without a capture: the column's and the comment's texts, flow keys, the tracker's
// flows, this process's own sockets found in the kernel's table and in /proc, and pcapng files
// written with their comments and read back (by the monitor and by tshark).
#include "capture/capturefilewriter.h"
#include "capture/packetcapture.h"
#include "capture/pcapngcomments.h"
#include "datagrambuilder.h"
#include "ipv6packets.h"
#include "owners/flowkey.h"
#include "owners/flowowner.h"
#include "owners/ownerevents.h"
#include "owners/ownerresolver.h"
#include "owners/ownertracker.h"
#include "owners/sockettable.h"
#include "packetrows.h"
#include "packets/displayfilter.h"
#include "packets/packetlistmodel.h"
#include "programrun.h"
#include "tsharktables.h"

#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An IPv4 datagram with the given ports at the start of its transport part. The default flags,
// 0x10, are a plain ACK, so a segment doesn't pass for the start of a connection unless a test
// asks for it with 0x02 (SYN).
QByteArray Datagram(std::uint8_t protocol,
                    const char *source,
                    const char *destination,
                    std::uint16_t sourcePort,
                    std::uint16_t destinationPort,
                    std::uint8_t tcpFlags = 0x10)
{
    DatagramFields fields;
    fields.Protocol = protocol;
    fields.Source = source;
    fields.Destination = destination;
    fields.Transport = Ports(sourcePort, destinationPort, protocol == 6 ? 16 : 4);
    // The flags are byte 13 of a TCP header, after ports, sequence and acknowledgement numbers (12
    // bytes) and the header length. The transport part made above must therefore be at least 14
    // bytes long.
    if (protocol == 6)
        fields.Transport[13] = char(tcpFlags);
    return BuildDatagram(fields);
}

// Borrows the array's memory: the pointer holds as long as the array lives unchanged, so it must
// not be taken from a temporary that ends before its use.
const std::uint8_t *Bytes(const QByteArray &bytes)
{
    return reinterpret_cast<const std::uint8_t *>(bytes.constData());
}

// PID 0 with an empty name describes a socket whose user is known but whose process isn't.
TFlowOwner Owner(std::int32_t pid, const char *name, std::int64_t uid, const char *user)
{
    TFlowOwner owner;
    owner.Pid = pid;
    owner.Name = QString::fromUtf8(name);
    owner.Uid = uid;
    owner.User = QString::fromUtf8(user);
    return owner;
}

// A socket of this process's, closed when it goes; its local port.
struct TOwnSocket
{
    // -1 means nothing to close. A test that closes the socket itself has to set it back to -1, or
    // the destructor would close that number a second time.
    int Fd = -1;
    // In host byte order; 0 until BindLoopback() has succeeded.
    std::uint16_t Port = 0;
    // SOCK_CLOEXEC keeps the socket from being inherited by programs the tests start, which could
    // otherwise hold it open.
    TOwnSocket(int family, int type)
        : Fd(socket(family, type | SOCK_CLOEXEC, 0))
    {}
    ~TOwnSocket()
    {
        if (Fd >= 0)
            close(Fd);
    }
    bool BindLoopback(int family)
    {
        sockaddr_storage storage{};
        socklen_t size = 0;
        if (family == AF_INET) {
            auto *address = reinterpret_cast<sockaddr_in *>(&storage);
            address->sin_family = AF_INET;
            address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof *address;
        } else {
            auto *address = reinterpret_cast<sockaddr_in6 *>(&storage);
            address->sin6_family = AF_INET6; // :: with IPv4 taken too
            size = sizeof *address;
        }
        // On failure Port keeps its 0, and callers stop at their QVERIFY.
        if (bind(Fd, reinterpret_cast<sockaddr *>(&storage), size) != 0)
            return false;
        socklen_t got = sizeof storage;
        // Reads back the port that the kernel chose.
        getsockname(Fd, reinterpret_cast<sockaddr *>(&storage), &got);
        Port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in *>(&storage)->sin_port
                                       : reinterpret_cast<sockaddr_in6 *>(&storage)->sin6_port);
        return true;
    }
    // A socket's descriptor has an inode of its own, and the kernel's socket table lists the same
    // number. That lets a test find exactly its own entry even when several sockets share a port.
    std::uint32_t Inode() const
    {
        struct stat status
        {
        };
        fstat(Fd, &status);
        return std::uint32_t(status.st_ino);
    }
};

// The kernel completes the connection as soon as it fits the listener's backlog, before anyone
// accepts it. So one thread can connect first and accept afterwards, but listen() must have been
// called.
bool ConnectLoopback(int fd, std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

// For IPv4 sockets. The clients here are never bound, so they get their port in connect(), and
// this has to be called after it.
std::uint16_t LocalPort(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    return ntohs(address.sin_port);
}

// Both ends have the same address, so the ports alone tell the direction. The address goes in
// network byte order, the ports in host order.
TFlowKey LoopbackKey(std::uint8_t protocol, std::uint16_t sourcePort, std::uint16_t destinationPort)
{
    TFlowKey key;
    key.Protocol = protocol;
    key.Source = key.Destination = TFlowKey::IPv4(htonl(INADDR_LOOPBACK));
    key.SourcePort = sourcePort;
    key.DestinationPort = destinationPort;
    return key;
}

} // namespace

// The tests go from pure text and parsing, through the tracker and the resolver, to the list, its
// filter and saved files. Datagrams are built in memory and a TFlowKey taken from them; the
// tracker turns keys and times into flows, and the model's rows refer to those flows for their
// owner. Each test makes its own tracker and model, so nothing but the temporary directory and the
// helper program's path is shared. The socket tests ask the running kernel about sockets that this
// process has just opened.
class TestOwners : public QObject
{
    Q_OBJECT

private slots:
    void ownerTexts_data();
    void ownerTexts();
    void foreignComments_data();
    void foreignComments();
    void flowKeys_data();
    void flowKeys();
    void trackerFlows();
    void savedOwnersByTime();
    void ownSocketsInTheTable();
    void resolverFindsThisProcess();
    void rowsReferToTheirFlow();
    void filterTerms_data();
    void filterTerms();
    void pcapngRoundTrip();
    void helperStartsAgainAfterEnding();

private:
    // Deleted with its contents when the test object goes. The tests that write into it use
    // different file names.
    QTemporaryDir dir;
};

// The column leaves the user out when the owner's uid is that of the one who looks: "curl (4242)"
// for uid 1000, but "sshd (17), usuario root" for uid 0. The comment names the user in both cases,
// because a file may be read by someone else. A PID of 0 leaves the user alone, and a uid of -1
// with no PID gives empty texts.
void TestOwners::ownerTexts_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("uid");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("comment");
    // The one who looks is uid 1000.
    QTest::newRow("own process") << 4242 << "curl" << qint64(1000) << "ana"
                                 << "curl (4242)"
                                 << "proceso curl (4242), usuario ana";
    QTest::newRow("another user's socket") << 0 << "" << qint64(65534) << "nobody"
                                           << "usuario nobody"
                                           << "usuario nobody";
    QTest::newRow("another user's process") << 17 << "sshd" << qint64(0) << "root"
                                            << "sshd (17), usuario root"
                                            << "proceso sshd (17), usuario root";
    // The name may itself contain brackets, so reading it back has to take the last pair as the
    // PID: 99, with "Web Content (x)" as the name.
    QTest::newRow("name with blanks and brackets")
        << 99 << "Web Content (x)" << qint64(1000) << "ana"
        << "Web Content (x) (99)"
        << "proceso Web Content (x) (99), usuario ana";
    QTest::newRow("no owner") << 0 << "" << qint64(-1) << ""
                              << ""
                              << "";
}

void TestOwners::ownerTexts()
{
    QFETCH(int, pid);
    QFETCH(QString, name);
    QFETCH(qint64, uid);
    QFETCH(QString, user);
    QFETCH(QString, column);
    QFETCH(QString, comment);
    TFlowOwner owner;
    owner.Pid = pid;
    owner.Name = name;
    owner.Uid = uid;
    owner.User = user;
    // 1000 is the uid of the one who looks; the comment below takes no such argument.
    QCOMPARE(OwnerText(owner, 1000), column);
    QCOMPARE(OwnerComment(owner), comment);
    const std::optional<TFlowOwner> back = ParseOwnerComment(comment);
    // An empty comment gives no owner at all, not an owner with empty fields.
    QCOMPARE(back.has_value(), !comment.isEmpty());
    // Uid isn't compared, since the comment carries the user's name and no number.
    if (back) {
        QCOMPARE(back->Pid, owner.Pid);
        QCOMPARE(back->Name, owner.Name);
        QCOMPARE(back->User, owner.User);
    }
}

// Texts close to the written form that must still be refused, so that a remark from another source
// doesn't become an owner. The PID has to be a positive number that fits: 99999999999 is above the
// 2147483647 that 32 bits with a sign can hold. A user name ends at a blank, so "ana maria"
// doesn't match.
void TestOwners::foreignComments_data()
{
    QTest::addColumn<QString>("comment");
    QTest::newRow("a person's note") << "retransmisión sospechosa";
    QTest::newRow("no PID") << "proceso curl";
    QTest::newRow("PID not a number") << "proceso curl (x)";
    QTest::newRow("PID zero") << "proceso curl (0)";
    QTest::newRow("PID too large") << "proceso curl (99999999999)";
    QTest::newRow("user with a blank") << "usuario ana maria";
}

void TestOwners::foreignComments()
{
    QFETCH(QString, comment);
    QVERIFY(!ParseOwnerComment(comment).has_value());
}

// A key exists when the ports are really in the datagram. The rows cover headers of varying
// length, fragments, protocols without ports and data cut short. Where hasKey is false, the two
// port values are placeholders that flowKeys() doesn't compare.
void TestOwners::flowKeys_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("hasKey");
    QTest::addColumn<int>("sourcePort");
    QTest::addColumn<int>("destinationPort");
    QTest::newRow("TCP") << Datagram(6, "10.0.0.1", "10.0.0.2", 1025, 80) << true << 1025 << 80;
    QTest::newRow("UDP") << Datagram(17, "10.0.0.1", "10.0.0.2", 5353, 53) << true << 5353 << 53;
    QTest::newRow("ICMP") << Datagram(1, "10.0.0.1", "10.0.0.2", 0, 0) << false << 0 << 0;
    DatagramFields options;
    options.Protocol = 17;
    // Eight no-operation options lengthen the IPv4 header from 20 to 28 bytes. The ports are then
    // found by the header's own length field, not at a fixed offset of 20.
    options.Options = QByteArray(8, '\x01');
    options.Transport = Ports(4000, 4001, 4);
    QTest::newRow("UDP behind options") << BuildDatagram(options) << true << 4000 << 4001;
    DatagramFields fragment;
    fragment.Protocol = 17;
    fragment.FragmentWord = 0x0010; // offset 128 bytes: payload where ports would be
    fragment.Transport = Ports(4000, 4001, 4);
    QTest::newRow("later fragment") << BuildDatagram(fragment) << false << 0 << 0;
    // 22 bytes are the 20 of the IPv4 header and the source port; the destination port is missing,
    // so half a pair must not give a key.
    QTest::newRow("cut before the ports")
        << Datagram(6, "10.0.0.1", "10.0.0.2", 1, 2).left(22) << false << 0 << 0;
    QTest::newRow("IPv6 TCP") << Ipv6Datagram(6, Ports(41000, 443, 16)) << true << 41000 << 443;
    // The next-header values form a chain to follow: 0 (hop-by-hop) leads to 60 (destination
    // options), which leads to 17 (UDP), and the ports come after that.
    QTest::newRow("IPv6 UDP behind hop-by-hop and destination options") << Ipv6Datagram(
        0, HopByHopHeader(60, {}) + DestinationOptionsHeader(17, {}) + Ports(5353, 53, 4))
                                                                        << true << 5353 << 53;
    // Offset 0 means the fragment holds the start of the UDP header, so the ports are there
    // although more fragments follow.
    QTest::newRow("IPv6 first fragment")
        << Ipv6Datagram(44, FragmentHeader(17, 0, true, 1) + Ports(7000, 7001, 4)) << true << 7000
        << 7001;
    // With an offset other than 0, the bytes after the fragment header are payload. They look like
    // ports 7000 and 7001 here and must not be read as such.
    QTest::newRow("IPv6 later fragment")
        << Ipv6Datagram(44, FragmentHeader(17, 8, false, 1) + Ports(7000, 7001, 4)) << false << 0
        << 0;
    QTest::newRow("IPv6 ICMPv6") << Ipv6Datagram(58, QByteArray(8, '\0')) << false << 0 << 0;
    // ESP has no ports; the bytes in that place belong to its own header.
    QTest::newRow("IPv6 ESP") << Ipv6Datagram(50, Ports(1, 2, 4)) << false << 0 << 0;
    // The IPv6 header takes 40 bytes, so 42 leave the source port alone, like the IPv4 row above.
    QTest::newRow("IPv6 cut before the ports")
        << Ipv6Datagram(17, Ports(1, 2, 4)).left(42) << false << 0 << 0;
}

void TestOwners::flowKeys()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, hasKey);
    QFETCH(int, sourcePort);
    QFETCH(int, destinationPort);
    const auto copy = ExactCopy(datagram);
    const std::optional<TFlowKey> key = FlowKeyOf(copy.get(), std::size_t(datagram.size()));
    QCOMPARE(key.has_value(), hasKey);
    if (key) {
        // The upper half of the first byte is the IP version: 0x45 gives 4, 0x60 gives 6.
        QCOMPARE(int(key->Family), (datagram[0] >> 4) == 6 ? 6 : 4);
        // Source and destination lie side by side: bytes 12 and 16 in IPv4, 8 and 24 in IPv6. In
        // the key, an IPv4 address takes the first 4 bytes of the array.
        const int addressAt = key->Family == 6 ? 8 : 12;
        const int addressSize = key->Family == 6 ? 16 : 4;
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key->Source.data()), addressSize),
                 datagram.mid(addressAt, addressSize));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key->Destination.data()), addressSize),
                 datagram.mid(addressAt + addressSize, addressSize));
        QCOMPARE(int(key->SourcePort), sourcePort);
        QCOMPARE(int(key->DestinationPort), destinationPort);
        // Turning a key round twice must give the same key back, with nothing lost on the way.
        QCOMPARE(key->Reversed().Reversed(), *key);
        QCOMPARE(int(key->Reversed().SourcePort), destinationPort);
    }
}

// Flows as the reading thread shows datagrams to the tracker: local ones only, one per direction,
// a new one after an idle time or a new connection's SYN.
void TestOwners::trackerFlows()
{
    TOwnerTracker tracker;
    // Times are microseconds since the epoch, so seconds are multiplied by 1'000'000.
    const std::int64_t t0 = std::int64_t(1'700'000'000) * 1'000'000;
    // Flags 0x02 are SYN, 0x10 ACK and 0x12 SYN with ACK, the answer that comes back from the
    // other end.
    const QByteArray syn = Datagram(6, "127.0.0.1", "127.0.0.1", 41001, 41002, 0x02);
    const QByteArray ack = Datagram(6, "127.0.0.1", "127.0.0.1", 41001, 41002, 0x10);
    const QByteArray back = Datagram(6, "127.0.0.1", "127.0.0.1", 41002, 41001, 0x12);
    // Both addresses are from ranges reserved for documentation, so neither should be one of this
    // machine's.
    const QByteArray passing = Datagram(17, "192.0.2.1", "198.51.100.2", 53, 53);
    const QByteArray icmp = Datagram(1, "127.0.0.1", "127.0.0.1", 0, 0);
    // Shows the datagram to the tracker and then asks for its flow at the same time, the order
    // that gives a new flow the chance to exist before it is looked up.
    const auto observe = [&tracker](const QByteArray &bytes, std::int64_t at) {
        tracker.Observe(Bytes(bytes), std::uint32_t(bytes.size()), at);
        return tracker.FlowOf(Bytes(bytes), std::uint32_t(bytes.size()), at);
    };
    const std::uint32_t opened = observe(syn, t0);
    QVERIFY(opened != TOwnerTracker::NoFlow);
    QCOMPARE(observe(syn, t0 + 1'000'000), opened); // a retransmitted SYN
    QCOMPARE(observe(ack, t0 + 1'000'100), opened);
    // The answer has the ports swapped and therefore a flow of its own, so each direction can have
    // its own owner.
    const std::uint32_t reply = observe(back, t0 + 1'000'050);
    QVERIFY(reply != TOwnerTracker::NoFlow && reply != opened);
    QCOMPARE(observe(passing, t0), TOwnerTracker::NoFlow);
    QCOMPARE(observe(icmp, t0), TOwnerTracker::NoFlow);
    // Idle for longer than IdleUs: a new flow, looked up anew; the old rows keep theirs.
    const std::int64_t later = t0 + 1'000'100 + TOwnerTracker::IdleUs + 1;
    const std::uint32_t resumed = observe(ack, later);
    QVERIFY(resumed != opened && resumed != TOwnerTracker::NoFlow);
    // A lookup goes by time as well as by key: half a second after t0 still belongs to the first
    // flow, although a newer one with the same key exists.
    QCOMPARE(tracker.FlowOf(Bytes(ack), std::uint32_t(ack.size()), t0 + 500'000), opened);
    // A new connection's first SYN on the same ports.
    const std::uint32_t reopened = observe(syn, later + 1000);
    QVERIFY(reopened != resumed);
    // These are opened, reply, resumed and reopened; the passing datagram and the ICMP one added
    // none.
    QCOMPARE(tracker.FlowCount(), std::size_t(4));
    // No socket of this machine owns these ports: each is looked up, and found without owner.
    QVERIFY(tracker.WaitResolved(reopened, 5000));
    QVERIFY(tracker.Owner(reopened).IsEmpty());
    QVERIFY(!tracker.Pending(reopened));
}

// Owners from a file are kept per key and time. The second entry names the same owner as the first
// and extends its flow, while the third names another and starts a new one, hence two flows. A
// time picks the latest flow begun by then: 1500 gives the first, 3000 already the second.
void TestOwners::savedOwnersByTime()
{
    TOwnerTracker tracker;
    const TFlowKey key = LoopbackKey(17, 5000, 53);
    const TFlowOwner first = Owner(10, "dig", 1000, "ana");
    const TFlowOwner second = Owner(11, "host", 1000, "ana");
    tracker.AddSavedOwner(key, 1000, first);
    tracker.AddSavedOwner(key, 2000, first);
    tracker.AddSavedOwner(key, 3000, second);
    QCOMPARE(tracker.FlowCount(), std::size_t(2));
    QCOMPARE(tracker.Owner(tracker.FlowOf(key, 1500)), first);
    QCOMPARE(tracker.Owner(tracker.FlowOf(key, 3000)), second);
    QCOMPARE(tracker.Owner(tracker.FlowOf(key, 500)), first); // before the first: the first
    // Saved owners hold for the direction they were saved for; the opposite one has no flow.
    QCOMPARE(tracker.FlowOf(key.Reversed(), 1500), TOwnerTracker::NoFlow);
}

// The table lists this process's sockets, IPv4 and IPv6 (an IPv4 connection to a socket bound
// to :: shows as IPv4), with this user's uid and the sockets' inodes.
void TestOwners::ownSocketsInTheTable()
{
    TOwnSocket udp(AF_INET, SOCK_DGRAM);
    QVERIFY(udp.BindLoopback(AF_INET));
    TOwnSocket dual(AF_INET6, SOCK_STREAM);
    QVERIFY(dual.BindLoopback(AF_INET6));
    // Has to come before the client connects, or the connection would be refused.
    QCOMPARE(listen(dual.Fd, 4), 0);
    TOwnSocket client(AF_INET, SOCK_STREAM);
    QVERIFY(ConnectLoopback(client.Fd, dual.Port));
    const int accepted = accept4(dual.Fd, nullptr, nullptr, SOCK_CLOEXEC);
    QVERIFY(accepted >= 0);
    // A failed check returns from the test at once, and the guard closes the accepted descriptor
    // on that path too.
    const auto closeAccepted = qScopeGuard([accepted] { close(accepted); });
    const std::uint16_t clientPort = LocalPort(client.Fd);

    TSocketTable table;
    std::vector<TSocketEntry> entries;
    std::string error;
    QVERIFY2(table.Read(17, entries, error), error.c_str());
    // Returns a pointer into entries, good until the next Read() changes the vector. As the vector
    // is captured by reference, the same lambda serves both reads.
    const auto find = [&entries](std::uint32_t inode) -> const TSocketEntry * {
        for (const TSocketEntry &entry : entries)
            if (entry.Inode == inode)
                return &entry;
        return nullptr;
    };
    const TSocketEntry *udpEntry = find(udp.Inode());
    QVERIFY(udpEntry != nullptr);
    QCOMPARE(udpEntry->LocalPort, udp.Port);
    QCOMPARE(udpEntry->Uid, std::uint32_t(geteuid()));
    // The UDP socket was bound but never connected, so it has no remote end.
    QVERIFY(udpEntry->RemoteIsWildcard());

    // The vector is used again for TCP; udpEntry must not be touched from here on.
    QVERIFY2(table.Read(6, entries, error), error.c_str());
    const TSocketEntry *listener = find(dual.Inode());
    QVERIFY(listener != nullptr);
    QCOMPARE(listener->State, TSocketEntry::TcpListen);
    QCOMPARE(listener->Family, TFlowKey::FamilyIPv6);
    QVERIFY(listener->LocalIsWildcard());
    struct stat status
    {
    };
    fstat(accepted, &status);
    // The accepted socket shares its local port with the listener, so the inode is what tells the
    // two entries apart.
    const TSocketEntry *server = find(std::uint32_t(status.st_ino));
    QVERIFY(server != nullptr);
    QCOMPARE(server->Family, TFlowKey::FamilyIPv4); // ::ffff:127.0.0.1 read as IPv4
    QCOMPARE(server->Local, TFlowKey::IPv4(htonl(INADDR_LOOPBACK)));
    QCOMPARE(server->RemotePort, clientPort);
    // It fits its own flow exactly, the listener only by its port, the client not at all.
    const TFlowKey toServer = LoopbackKey(6, clientPort, dual.Port);
    // The score is 2 when the remote end matches as well, so a connected socket wins over the
    // listener on the same port.
    QCOMPARE(
        MatchScore(*server, 4, 6, toServer.Destination, dual.Port, toServer.Source, clientPort), 2);
    // The listener is an IPv6 entry bound to ::, yet it has to match a flow of family 4, because
    // it takes IPv4 connections too.
    QCOMPARE(
        MatchScore(*listener, 4, 6, toServer.Destination, dual.Port, toServer.Source, clientPort),
        1);
    // The protocol decides this one: the same ends are asked for as UDP (17), and the entry is a
    // TCP socket.
    QCOMPARE(
        MatchScore(*server, 4, 17, toServer.Destination, dual.Port, toServer.Source, clientPort),
        0);
}

// Both ends of a connection of this process's own, and a UDP socket, are found to be this
// process, by PID and by the name the kernel keeps for it.
void TestOwners::resolverFindsThisProcess()
{
    TOwnSocket listener(AF_INET, SOCK_STREAM);
    QVERIFY(listener.BindLoopback(AF_INET));
    QCOMPARE(listen(listener.Fd, 4), 0);
    TOwnSocket client(AF_INET, SOCK_STREAM);
    QVERIFY(ConnectLoopback(client.Fd, listener.Port));
    const int accepted = accept4(listener.Fd, nullptr, nullptr, SOCK_CLOEXEC);
    // Set up straight after accept4(), so that each later return closes the descriptor.
    const auto closeAccepted = qScopeGuard([accepted] { close(accepted); });
    TOwnSocket udp(AF_INET, SOCK_DGRAM);
    QVERIFY(udp.BindLoopback(AF_INET));
    const std::uint16_t clientPort = LocalPort(client.Fd);

    TOwnerResolver resolver;
    // The flag says which end of the key is looked for on this machine: true for the sender, false
    // for the receiver. The third query therefore searches for the UDP socket under its
    // destination port. The answers come in the order of the queries, and the checks below index
    // them that way.
    const std::vector<TFlowOwner> owners = resolver.Resolve({
        {LoopbackKey(6, clientPort, listener.Port), true}, // the client sends
        {LoopbackKey(6, listener.Port, clientPort), true}, // the accepted socket sends
        {LoopbackKey(17, 9, udp.Port), false},             // a datagram the UDP socket receives
        {LoopbackKey(17, udp.Port, 1), true},
        {LoopbackKey(17, 1, 2), true}, // no socket at all
    });
    const QString name = ProcessName(getpid());
    QVERIFY(!name.isEmpty());
    // The first four queries all lead to this process; the fifth, with no socket behind it, is
    // checked on its own.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(owners[std::size_t(i)].Pid, std::int32_t(getpid()));
        QCOMPARE(owners[std::size_t(i)].Name, name);
        QCOMPARE(owners[std::size_t(i)].Uid, std::int64_t(geteuid()));
    }
    QVERIFY(owners[4].IsEmpty());
    // A socket closed a moment ago is still known by its last owner.
    const std::uint16_t udpPort = udp.Port;
    // Closed by hand so that the kernel's table no longer lists it. Setting Fd to -1 then keeps
    // the destructor from closing a number that may belong to another file by then.
    close(udp.Fd);
    udp.Fd = -1;
    // Asked of the same resolver, since what it remembers comes from the call above. The remote
    // port differs from the earlier query's, so the socket is recognised by its local end.
    const std::vector<TFlowOwner> after = resolver.Resolve({{LoopbackKey(17, udpPort, 7), true}});
    QCOMPARE(after[0].Pid, std::int32_t(getpid()));
}

// A million rows of one connection cost their bytes and a flow reference each (4 bytes), with the
// owner kept once.
void TestOwners::rowsReferToTheirFlow()
{
    // Declared before the model that is given its address, so it is destroyed after it.
    TOwnerTracker tracker;
    TPacketListModel withOwners;
    withOwners.SetOwners(&tracker);
    TPacketListModel without;
    const QByteArray datagram = Datagram(17, "127.0.0.1", "127.0.0.1", 43001, 43002);
    // At 10 µs apart the rows span just under a second, with no pause that could begin a second
    // flow.
    constexpr int Rows = 100'000;
    for (int row = 0; row < Rows; ++row) {
        const std::int64_t at = std::int64_t(row) * 10;
        // The tracker sees the datagram before the row is staged, so the flow already exists when
        // the row needs its reference.
        tracker.Observe(Bytes(datagram), std::uint32_t(datagram.size()), at);
        StageBytes(withOwners, datagram, at);
        StageBytes(without, datagram, at);
    }
    withOwners.CommitStaged();
    without.CommitStaged();
    QCOMPARE(tracker.FlowCount(), std::size_t(1));
    QCOMPARE(withOwners.FlowOfRow(0), withOwners.FlowOfRow(Rows - 1));
    // Both models hold the same datagrams, so the difference is what the owners cost.
    const std::size_t extra = withOwners.AllocatedBytes() - without.AllocatedBytes();
    // 100'000 rows at 4 bytes plus 4096 for fixed parts allow 404'096 bytes. A name or an owner
    // stored per row would go well beyond that.
    QVERIFY2(extra <= std::size_t(Rows) * 4 + 4096, qPrintable(QString::number(extra)));
    QCOMPARE(withOwners.columnCount(), TPacketListModel::ColumnCount);
    QCOMPARE(withOwners.headerData(TPacketListModel::ProcessColumn, Qt::Horizontal).toString(),
             QStringLiteral("Proceso"));
}

void TestOwners::filterTerms_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("shown"); // rows shown; empty with `unreadable`: the term is
    QTest::addColumn<bool>("unreadable");  // unreadable and hides nothing
    // Rows: 0 dig (10, ana, uid 1000); 1 host (11, ana); 2 nobody's socket; 3 ICMP, no owner;
    // 4 dig again.
    QTest::newRow("proc=") << "proc=dig" << QList<int>{0, 4} << false;
    QTest::newRow("proc= in any case") << "proc=DIG" << QList<int>{0, 4} << false;
    // A part of the name is enough for ~: "host" contains "os", "dig" doesn't.
    QTest::newRow("proc~") << "proc~os" << QList<int>{1} << false;
    QTest::newRow("pid=") << "pid=11" << QList<int>{1} << false;
    // Both ends of the range count, while pid>10 in the next row leaves out 10 itself.
    QTest::newRow("pid range") << "pid=10-11" << QList<int>{0, 1, 4} << false;
    QTest::newRow("pid>") << "pid>10" << QList<int>{1} << false;
    QTest::newRow("user= by name") << "user=nobody" << QList<int>{2} << false;
    // The value is compared with the uid as well as with the name, so a number finds both of ana's
    // processes.
    QTest::newRow("user= by uid") << "user=1000" << QList<int>{0, 1, 4} << false;
    // Rows without a process, 2 and 3, aren't dig either, so a negated term shows them. The !=
    // form below has to give the same result.
    QTest::newRow("not proc=") << "not proc=dig" << QList<int>{1, 2, 3} << false;
    QTest::newRow("proc!=") << "proc!=dig" << QList<int>{1, 2, 3} << false;
    QTest::newRow("or with a column") << "proc=host or icmp" << QList<int>{1, 3} << false;
    // PIDs are compared as numbers, and names have no order for < to use.
    QTest::newRow("pid not a number") << "pid=x" << QList<int>{} << true;
    QTest::newRow("proc with <") << "proc<3" << QList<int>{} << true;
    QTest::newRow("user~") << "user~no" << QList<int>{} << true;
}

// The terms on the column "Proceso", with the owners a file's comments give.
void TestOwners::filterTerms()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, shown);
    QFETCH(bool, unreadable);
    TOwnerTracker tracker;
    TPacketListModel model;
    model.SetOwners(&tracker);
    // The first and the last datagram are equal, so rows 0 and 4 share one flow and one owner.
    const QList<QByteArray> datagrams{Datagram(17, "127.0.0.1", "127.0.0.1", 5000, 53),
                                      Datagram(17, "127.0.0.1", "127.0.0.1", 5001, 53),
                                      Datagram(17, "127.0.0.1", "127.0.0.1", 5002, 53),
                                      Datagram(1, "127.0.0.1", "127.0.0.1", 0, 0),
                                      Datagram(17, "127.0.0.1", "127.0.0.1", 5000, 53)};
    const TFlowOwner owners[] = {Owner(10, "dig", 1000, "ana"), Owner(11, "host", 1000, "ana"),
                                 Owner(0, "", 65534, "nobody")};
    // Stops before the ICMP datagram, which has no ports and so no key to dereference.
    for (int i = 0; i < 3; ++i)
        tracker.AddSavedOwner(*FlowKeyOf(Bytes(datagrams[i]), std::size_t(datagrams[i].size())),
                              1000, owners[i]);
    // Staged at 2000, after the time 1000 at which the owners were saved, so the lookup by time
    // finds them.
    for (const QByteArray &datagram : datagrams)
        StageBytes(model, datagram, 2000);
    model.CommitStaged();
    QCOMPARE(model.ProcessText(3), QString());
    QCOMPARE(model.ProcessText(2), QStringLiteral("usuario nobody"));
    const TDisplayFilter parsed = TDisplayFilter::Parse(filter);
    QCOMPARE(!parsed.UnreadableTerms().isEmpty(), unreadable);
    // Set after the rows are in, so it has to work on rows already listed as well.
    model.SetDisplayFilter(parsed);
    QList<int> rows;
    // A filtered model numbers its visible rows from 0; SourceRow() gives the place each had
    // before filtering, which is what the data rows list.
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.SourceRow(row);
    const QList<int> all{0, 1, 2, 3, 4};
    // An unreadable term must not hide anything, so all five rows are expected then.
    QCOMPARE(rows, unreadable ? all : shown);
}

// pcapng with a comment per datagram: the comments come back as they were written, the datagrams
// as libpcap reads them, and tshark shows the comments as frame.comment. pcap stays pcap.
void TestOwners::pcapngRoundTrip()
{
    const QList<QByteArray> datagrams{
        Datagram(17, "127.0.0.1", "127.0.0.1", 5000, 53),
        Datagram(1, "127.0.0.1", "127.0.0.1", 0, 0),
        Datagram(6, "10.0.0.1", "10.0.0.2", 1025, 80),
    };
    // The middle one is empty, to prove that a datagram without a comment neither gets one nor
    // shifts the others.
    const QStringList comments{QStringLiteral("proceso dig (4242), usuario ana"), QString(),
                               QStringLiteral("usuario nobody")};
    // The odd 123'456 µs would show up any rounding to seconds or milliseconds on the way through
    // the file.
    const std::int64_t t0 = std::int64_t(1'700'000'000) * 1'000'000 + 123'456;
    // The copy points into datagrams, which must outlive the writing. The three times lie 1000 µs
    // apart.
    const auto datagram = [&](int i) {
        PacketCopy copy;
        copy.Bytes = Bytes(datagrams[i]);
        copy.Length = std::uint32_t(datagrams[i].size());
        copy.TimestampUs = t0 + i * 1000;
        return copy;
    };
    const QString ng = dir.filePath(QStringLiteral("owners.pcapng"));
    const QString plain = dir.filePath(QStringLiteral("owners.pcap"));
    QCOMPARE(FormatOfName(ng), TCaptureFormat::Pcapng);
    // The extension counts in any case.
    QCOMPARE(FormatOfName(QStringLiteral("x.PCAPNG")), TCaptureFormat::Pcapng);
    QCOMPARE(FormatOfName(plain), TCaptureFormat::Pcap);
    QString error;
    QVERIFY2(WriteCaptureFile(ng, 3, datagram, error, FormatOfName(ng),
                              [&comments](int i) { return comments[i]; }),
             qPrintable(error));
    // Without a format and a comment function the writer falls back on pcap, which the first bytes
    // checked below confirm.
    QVERIFY2(WriteCaptureFile(plain, 3, datagram, error), qPrintable(error));

    QStringList read;
    QList<QByteArray> commented;
    QList<std::int64_t> times;
    // The callback runs for datagrams that have a comment, and the result is how many there were:
    // 2 of 3. Bytes and time come along because they are what ties a comment to its datagram.
    QCOMPARE(ReadPcapngComments(ng,
                                [&](const std::uint8_t *bytes, std::uint32_t length,
                                    std::int64_t at, const QString &comment) {
                                    read << comment;
                                    commented << QByteArray(reinterpret_cast<const char *>(bytes),
                                                            qsizetype(length));
                                    times << at;
                                }),
             2);
    QCOMPARE(read, (QStringList{comments[0], comments[2]}));
    QCOMPARE(commented, (QList<QByteArray>{datagrams[0], datagrams[2]}));
    QCOMPARE(times, (QList<std::int64_t>{t0, t0 + 2000}));
    // A pcap file has no place for comments, so reading it gives 0 and isn't an error.
    QCOMPARE(ReadPcapngComments(plain, [](auto...) {}), 0);

    // libpcap reads the same datagrams and times from both files.
    for (const QString &path : {ng, plain}) {
        TPacketListModel rows;
        // A new list for each file, so the count and the rows come from that file alone.
        QCOMPARE(ReadCaptureInto(rows, path), 3);
        QCOMPARE(rows.TotalRows(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(BytesOf(rows.Packet(i)), datagrams[i]);
            QCOMPARE(rows.Packet(i).TimestampUs, t0 + i * 1000);
        }
    }
    QFile file(plain);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The magic number 0xa1b2c3d4, stored with its lowest byte first.
    QCOMPARE(file.read(4), QByteArray("\xd4\xc3\xb2\xa1", 4)); // pcap, microseconds

    // QSKIP leaves the test here, so the checks that don't need tshark all come before it.
    if (!TsharkInstalled())
        QSKIP("tshark is not installed: the file's comments were not checked by it");
    const TProgramRun run
        = RunToEnd(QStringLiteral("tshark"), {"-r", ng, "-T", "fields", "-e", "frame.comment"},
                   QProcessEnvironment::systemEnvironment(), 30000);
    QVERIFY(run.Finished);
    QCOMPARE(run.ExitCode, 0);
    // tshark prints a line per datagram, blank where there is no comment. The line break after the
    // third makes split() return a fourth, empty part.
    QCOMPARE(QString::fromUtf8(run.Out).split(u'\n'),
             (QStringList{comments[0], QString(), comments[2], QString()}));
}

// An owners helper that ends by itself (a crash, a kill) can be started again: the reading
// thread it leaves is joined and its process reaped first, instead of a second thread taking
// the place of one still running. A stand-in says it is ready and ends at once.
void TestOwners::helperStartsAgainAfterEnding()
{
    const QString helper = dir.filePath(QStringLiteral("ready-then-gone"));
    QFile script(helper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Says "ready" on its error output, and the shell then reaches the end of the script and
    // exits.
    script.write("#!/bin/sh\necho ready >&2\n");
    // Closing writes the text out, and Linux refuses to run a file that is still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The path belongs to the class, not to one object, so it has to be set before Start() and put
    // back at the end.
    TOwnerEvents::SetHelperProgram(helper);
    TOwnerTracker tracker;
    {
        // The inner block ends the events before the tracker they were given and before the
        // helper's path is put back.
        TOwnerEvents events(tracker);
        // The first round starts the helper; the second and third are the restarts being tested,
        // all on the same object.
        for (int start = 0; start < 3; ++start) {
            QVERIFY2(events.Start(), qPrintable(events.FailureText()));
            // The end of the helper is noticed from another thread, so the test waits for it.
            // Without the wait, the next Start() could meet a helper still running.
            QTRY_VERIFY_WITH_TIMEOUT(!events.Running(), 5000);
        }
    }
    TOwnerEvents::SetHelperProgram(QString());
}

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(TestOwners)
#include "tst_owners.moc"
