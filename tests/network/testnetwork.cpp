// SPDX-License-Identifier: MIT
#include "testnetwork.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

// Builds the test link by running the ip command step by step, and keeps the outcome in one
// string, error_, which is empty while all is well. Run() and WriteLocalSetting() record a failure
// there only if none is recorded yet, so it names the first cause. The constructor clears
// leftovers, then creates, configures and raises both ends; the later calls change that pair by
// its stored names. TearDown() serves the constructor and the destructor alike.
TestNetwork::TestNetwork(TFamilies families)
{
    const qint64 pid = QCoreApplication::applicationPid();
    netns_ = QStringLiteral("vqtest%1").arg(pid);
    // Linux allows 15 characters in an interface name, so the prefix must stay short to leave room
    // for the process id and the end's letter.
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
    // Set before the links come up, so that not one IPv6 datagram leaves them.
    const auto ipv4Alone = [&] {
        if (families != TFamilies::IPv4)
            return true;
        const QString sysctl = QStringLiteral("net.ipv6.conf.%1.disable_ipv6=1");
        // The far end is visible only inside the namespace, so its setting goes through "netns
        // exec"; the local one is written straight to /proc. Both entries exist only once the link
        // does.
        return Run({"netns", "exec", netns_, "sysctl", "-qw", sysctl.arg(farLink_)})
               && WriteLocalSetting(
                   QStringLiteral("/proc/sys/net/ipv6/conf/%1/disable_ipv6").arg(localLink_), "1");
    };
    const bool made = Run({"netns", "add", netns_})
                      && Run({"link", "add", localLink_, "type", "veth", "peer", "name", farLink_,
                              "netns", netns_})
                      && ipv4Alone() && Run({"addr", "add", local, "dev", localLink_})
                      && Run({"link", "set", localLink_, "up"})
                      && Run({"-n", netns_, "addr", "add", far, "dev", farLink_})
                      && Run({"-n", netns_, "link", "set", farLink_, "up"})
                      && Run({"-n", netns_, "link", "set", "lo", "up"});
    if (!made)
        TearDown();
}

TestNetwork::~TestNetwork()
{
    TearDown();
}

bool TestNetwork::RemoveLink()
{
    return Run({"link", "del", localLink_});
}

bool TestNetwork::SetLinkUp(bool up)
{
    return Run({"link", "set", localLink_, up ? QStringLiteral("up") : QStringLiteral("down")});
}

bool TestNetwork::SetMtu(int mtu)
{
    const QString value = QString::number(mtu);
    return Run({"link", "set", localLink_, "mtu", value})
           && Run({"-n", netns_, "link", "set", farLink_, "mtu", value});
}

bool TestNetwork::PinFarNeighbour()
{
    // A locally administered address, unique enough inside the test's own pair.
    const QString hardware = QStringLiteral("02:56:51:00:00:02");
    // Both commands must use the same address, or the far end would ignore the frames sent to it.
    return Run({"-n", netns_, "link", "set", farLink_, "address", hardware})
           && Run({"neigh", "replace", QString::fromLatin1(far_), "lladdr", hardware, "dev",
                   localLink_, "nud", "permanent"});
}

bool TestNetwork::WriteLocalSetting(const QString &path, const QByteArray &value)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(value) == value.size())
        return true;
    if (error_.isEmpty())
        error_ = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}

bool TestNetwork::Run(const QStringList &arguments)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), arguments);
    // Also false when ip could not be started.
    if (!ip.waitForFinished(10000) || ip.exitStatus() != QProcess::NormalExit
        || ip.exitCode() != 0) {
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
    // Deleting what does not exist fails and would be recorded, so the earlier error, or its
    // absence, is put back afterwards.
    const QString kept = error_;
    // Deleting either end of a veth pair deletes both; the namespace goes with its name.
    Run({"link", "del", localLink_});
    Run({"netns", "del", netns_});
    error_ = kept;
}
