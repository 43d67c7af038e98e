/*
 * Probes for raw capture rights, opens UDP sockets in this or another network namespace, and
 * builds a throwaway two-ended network by running the ip command. TestNetwork names everything
 * after the process id, creates a namespace joined to the host by a veth pair, and removes both
 * when it is destroyed. Its commands all pass through Run, which keeps the first failure in
 * error_.
 */
#include "networkhelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

bool HaveCaptureRights()
{
    const int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

namespace {

sockaddr_in Inet(const char *address, std::uint16_t port)
{
    sockaddr_in inet{};
    inet.sin_family = AF_INET;
    inet.sin_port = htons(port);
    inet_pton(AF_INET, address, &inet.sin_addr);
    return inet;
}

// A socket made in another network namespace stays there; only the thread that makes it
// enters the namespace, so the rest of the process is not moved.
int UdpSocketIn(const QString &netns)
{
    int fd = -1;
    // setns with CLONE_NEWNET moves only the calling thread, so the thread ends with its namespace
    // and the caller never has to switch back.
    std::thread maker([&] {
        const QByteArray path = QFile::encodeName(QStringLiteral("/run/netns/") + netns);
        const int nsfd = open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (nsfd < 0)
            return;
        if (setns(nsfd, CLONE_NEWNET) == 0)
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        close(nsfd);
    });
    // The join must come before fd is read, since the thread writes it through a reference; fd
    // stays -1 if any step failed.
    maker.join();
    return fd;
}

} // namespace

UdpEndpoint::UdpEndpoint(const char *address, const QString &netns)
{
    fd_ = netns.isEmpty() ? socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) : UdpSocketIn(netns);
    if (fd_ < 0)
        return;
    sockaddr_in inet = Inet(address, 0);
    socklen_t length = sizeof inet;
    if (bind(fd_, reinterpret_cast<sockaddr *>(&inet), sizeof inet) != 0
        || getsockname(fd_, reinterpret_cast<sockaddr *>(&inet), &length) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(inet.sin_port);
}

UdpEndpoint::~UdpEndpoint()
{
    if (fd_ >= 0)
        close(fd_);
}

bool UdpEndpoint::SendTo(const char *address, std::uint16_t port, const QByteArray &payload) const
{
    const sockaddr_in inet = Inet(address, port);
    return sendto(fd_, payload.constData(), std::size_t(payload.size()), 0,
                  reinterpret_cast<const sockaddr *>(&inet), sizeof inet)
           == payload.size();
}

TestNetwork::TestNetwork()
{
    const qint64 pid = QCoreApplication::applicationPid();
    netns_ = QStringLiteral("vqtest%1").arg(pid);
    // Linux limits interface names to 15 characters; a seven-digit process id gives 11 here.
    localLink_ = QStringLiteral("vqt%1a").arg(pid);
    farLink_ = QStringLiteral("vqt%1b").arg(pid);
    // A /30 of the 10.213.0.0/16 block, chosen by the process id so that runs do not meet.
    const int subnet = int(pid % 16000) * 4;
    const QString prefix = QStringLiteral("10.213.%1.").arg(subnet / 256);
    local_ = (prefix + QString::number(subnet % 256 + 1)).toLatin1();
    far_ = (prefix + QString::number(subnet % 256 + 2)).toLatin1();

    TearDown(); // leftovers of a run of the same process id that was killed
    error_.clear();
    const QString local = QString::fromLatin1(local_) + QStringLiteral("/30");
    const QString far = QString::fromLatin1(far_) + QStringLiteral("/30");
    // The order matters: the namespace must exist before the far end of the pair can be created
    // inside it, and each link before it gets an address. The && chain stops at the first command
    // that fails.
    const bool made = Run({"netns", "add", netns_})
                      && Run({"link", "add", localLink_, "type", "veth", "peer", "name", farLink_,
                              "netns", netns_})
                      && Run({"addr", "add", local, "dev", localLink_})
                      && Run({"link", "set", localLink_, "up"})
                      && Run({"-n", netns_, "addr", "add", far, "dev", farLink_})
                      && Run({"-n", netns_, "link", "set", farLink_, "up"})
                      && Run({"-n", netns_, "link", "set", "lo", "up"});
    if (!made)
        TearDown();
}

TestNetwork::~TestNetwork() { TearDown(); }

bool TestNetwork::RemoveLink() { return Run({"link", "del", localLink_}); }

bool TestNetwork::SetLinkUp(bool up)
{
    return Run({"link", "set", localLink_, up ? QStringLiteral("up") : QStringLiteral("down")});
}

bool TestNetwork::Run(const QStringList &arguments)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), arguments);
    if (!ip.waitForFinished(10000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0) {
        // Only the first failure is recorded, as later ones tend to follow from it.
        if (error_.isEmpty())
            error_ = QStringLiteral("ip %1: %2%3")
                         .arg(arguments.join(u' '), ip.errorString(),
                              QString::fromLocal8Bit(ip.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

void TestNetwork::TearDown()
{
    // Either deletion may fail because there is nothing to delete, as on a fresh start or after
    // RemoveLink. Restoring error_ hides those failures and preserves the setup error that led
    // here.
    const QString kept = error_;
    // Deleting either end of a veth pair deletes both; the namespace goes with its name.
    Run({"link", "del", localLink_});
    Run({"netns", "del", netns_});
    error_ = kept;
}
