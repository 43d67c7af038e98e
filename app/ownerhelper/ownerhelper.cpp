// SPDX-License-Identifier: MIT
// vantrel-quilvane-owners: tells which process owns each new flow of the machine, as the kernel
// sees it happen, on standard output. An option the user turns on; the only program of the
// monitor besides the capture helper that holds a right, so it is kept as small: no Qt, no
// arguments, no environment, no path taken, and every capability dropped as soon as its eBPF
// programs are attached. The protocol with its reader is described in ownerprotocol.h.
#include "owners/ownerprotocol.h"
#include "privileged/privilegedprocess.h"

#include <bpf/bpf.h>
#include <bpf/libbpf.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "ownerevents.bpf.h" // the compiled programs: OwnerEventsObject, OwnerEventsObjectSize

namespace {

using namespace OwnerProtocol;

constexpr int PollMs = 500;
constexpr unsigned CgroupV2Magic = 0x63677270; // CGROUP2_SUPER_MAGIC

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int)
{
    stopRequested = 1;
}

[[noreturn]] void Fail(int status, const std::string &reason)
{
    std::fprintf(stderr, "%s: %s\n", HelperName, reason.c_str());
    std::fflush(stderr);
    std::_Exit(status);
}

// The process starts clean (see ForgetInheritedState), with standard output and error there.
void StartClean()
{
    if (!ForgetInheritedState())
        std::_Exit(Failed);
    if (fcntl(STDOUT_FILENO, F_GETFL) < 0 || fcntl(STDERR_FILENO, F_GETFL) < 0)
        std::_Exit(Failed);
    CatchStopSignals(RequestStop);
}

// The root of the cgroup v2 hierarchy, from the kernel's own list of this process's mounts:
// the first cgroup2 mount of the hierarchy's root ("/"), opened as a folder and checked to be
// one. Every process of the machine lives under that root.
int OpenCgroupRoot()
{
    std::FILE *mounts = std::fopen("/proc/self/mountinfo", "re");
    if (mounts == nullptr)
        Fail(Failed, std::string("cannot read /proc/self/mountinfo: ") + std::strerror(errno));
    char *line = nullptr;
    std::size_t size = 0;
    int fd = -1;
    while (fd < 0 && getline(&line, &size, mounts) > 0) {
        // ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - FSTYPE SOURCE SUPER
        char root[4096];
        char point[4096];
        if (std::sscanf(line, "%*s %*s %*s %4095s %4095s", root, point) != 2)
            continue;
        const char *separator = std::strstr(line, " - ");
        if (separator == nullptr || std::strncmp(separator, " - cgroup2 ", 11) != 0
            || std::strcmp(root, "/") != 0 || std::strchr(point, '\\') != nullptr)
            continue; // a name with an escaped character is not worth unescaping here
        const int candidate = open(point, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        struct statfs kind
        {
        };
        if (candidate >= 0 && fstatfs(candidate, &kind) == 0 && kind.f_type == CgroupV2Magic)
            fd = candidate;
        else if (candidate >= 0)
            close(candidate);
    }
    std::free(line);
    std::fclose(mounts);
    if (fd < 0)
        Fail(NoCgroup, "no cgroup v2 hierarchy is mounted (mount -t cgroup2 none "
                       "/sys/fs/cgroup/unified)");
    return fd;
}

int SilentLibbpf(enum libbpf_print_level, const char *, va_list)
{
    return 0;
}

struct TLoaded
{
    bpf_object *Object = nullptr;
    ring_buffer *Records = nullptr;
    bpf_link *Links[3] = {};
};

int WriteRecord(void *, void *data, std::size_t size)
{
    if (size != RecordSize)
        return 0;
    if (std::fwrite(data, RecordSize, 1, stdout) != 1)
        return -1; // the reader went away
    return 0;
}

TLoaded LoadAndAttach(int cgroupFd)
{
    libbpf_set_print(SilentLibbpf);
    TLoaded loaded;
    // What LIBBPF_OPTS makes, written out: the macro is a C extension to C++ compilers.
    bpf_object_open_opts options{};
    options.sz = sizeof options;
    options.object_name = "vq_owners";
    loaded.Object = bpf_object__open_mem(OwnerEventsObject, OwnerEventsObjectSize, &options);
    if (loaded.Object == nullptr)
        Fail(Failed, std::string("cannot open the programs: ") + std::strerror(errno));
    if (const int loadedStatus = bpf_object__load(loaded.Object); loadedStatus != 0) {
        const int error = -loadedStatus;
        Fail(error == EPERM || error == EACCES ? NoRights : Unsupported,
             std::string("the kernel refused the programs: ") + std::strerror(error));
    }
    bpf_program *program = nullptr;
    int links = 0;
    bpf_object__for_each_program(program, loaded.Object)
    {
        // The link lives as long as this process holds it: the kernel detaches the program
        // when the helper ends.
        bpf_link *link = links < 3 ? bpf_program__attach_cgroup(program, cgroupFd) : nullptr;
        if (link != nullptr)
            loaded.Links[links++] = link;
        else {
            const int error = errno;
            Fail(error == EPERM || error == EACCES ? NoRights : Unsupported,
                 std::string("cannot attach ") + bpf_program__name(program) + ": "
                     + std::strerror(error));
        }
    }
    const int recordsFd = bpf_object__find_map_fd_by_name(loaded.Object, "records");
    loaded.Records
        = recordsFd >= 0 ? ring_buffer__new(recordsFd, WriteRecord, nullptr, nullptr) : nullptr;
    if (loaded.Records == nullptr)
        Fail(Failed, std::string("cannot read the records: ") + std::strerror(errno));
    return loaded;
}

// The programs are attached: from here on the process holds no capability at all and cannot
// gain one.
void DropCapabilities()
{
    if (const std::string failure = DropAllCapabilities(); !failure.empty())
        Fail(Failed, failure);
}

int Run(ring_buffer *records)
{
    static char outputBuffer[64 << 10];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    std::fprintf(stderr, "%s\n", ReadyLine);
    std::fflush(stderr);
    const int recordsFd = ring_buffer__epoll_fd(records);
    while (!stopRequested) {
        pollfd fds[2] = {{recordsFd, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
        const int ready = poll(fds, 2, PollMs);
        if (ready < 0 && errno != EINTR)
            return Failed;
        if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return Ended; // the reader went away
        if (ring_buffer__consume(records) < 0 || std::fflush(stdout) != 0)
            return Ended;
    }
    return Ended;
}

} // namespace

int main(int argc, char *[])
{
    StartClean();
    if (argc != 1)
        Fail(BadArguments, std::string("usage: ") + HelperName + " (no arguments)");
    const int cgroupFd = OpenCgroupRoot();
    const TLoaded loaded = LoadAndAttach(cgroupFd);
    close(cgroupFd);
    DropCapabilities();
    const int status = Run(loaded.Records);
    ring_buffer__free(loaded.Records);
    for (bpf_link *link : loaded.Links)
        bpf_link__destroy(link);
    bpf_object__close(loaded.Object);
    return status;
}
