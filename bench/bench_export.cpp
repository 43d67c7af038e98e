// SPDX-License-Identifier: MIT
// Decoding every datagram of a large capture file in full, side by side with tshark: writes a
// file of mixed traffic (mixedtraffic.h), then times, on that same file,
//   vantrel-quilvane --list --read FILE --export json > /dev/null
//   tshark -r FILE -T ek > /dev/null           (every field of every protocol, as JSON)
//   tshark -r FILE -T fields -e ... > /dev/null (the names our export writes, as text)
//   vantrel-quilvane --list --read FILE > /dev/null (the list's lines alone, for scale)
// and prints each one's wall time, datagrams a second and how many times faster the export is.
// Best of ROUNDS.
//
//   bench_export [DATAGRAMS [ROUNDS]]     (default 1000000 datagrams, 1 round)
//
// Build in Release (build-bench); tshark must be installed.
#include "mixedtraffic.h"

#include "packets/decoding/fieldkey.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the program with its output to /dev/null; the wall time in seconds, or -1 when it
// cannot be run or does not end well.
double TimeRun(const std::vector<std::string> &arguments)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(const std::vector<std::string> &arguments, int rounds)
{
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        const double seconds = TimeRun(arguments);
        if (seconds < 0)
            return -1;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    char folder[] = "/tmp/vq-bench-export-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::string file = std::string(folder) + "/mixed.pcap";
    if (!WriteMixedCapture(file, count)) {
        std::fprintf(stderr, "bench_export: cannot write %s\n", file.c_str());
        return 1;
    }
    struct stat info
    {
    };
    stat(file.c_str(), &info);
    std::printf("%d datagrams of mixed traffic in %s (%.1f MiB); best of %d\n\n", count,
                file.c_str(), double(info.st_size) / (1 << 20), rounds);

    std::vector<std::string> tsharkFields{
        "tshark", "-n",     "-r", file,          "-o", "ip.defragment:FALSE",
        "-T",     "fields", "-E", "occurrence=a"};
    for (int key = 1; key < FieldKeyCount; ++key) {
        tsharkFields.push_back("-e");
        tsharkFields.push_back(FieldKeyName(TFieldKey(key)));
    }
    struct TRun
    {
        const char *Name;
        std::vector<std::string> Arguments;
    };
    const std::vector<TRun> runs = {
        {"vantrel-quilvane --export json",
         {VQ_PROGRAM, "--list", "--read", file, "--export", "json"}},
        {"tshark -T ek", {"tshark", "-n", "-r", file, "-o", "ip.defragment:FALSE", "-T", "ek"}},
        {"tshark -T fields (the same names)", tsharkFields},
        {"vantrel-quilvane --list (lines only)", {VQ_PROGRAM, "--list", "--read", file}},
    };
    std::printf("%-38s %10s %16s %10s\n", "", "wall (s)", "datagrams / s", "export ×");
    double ours = -1;
    for (const TRun &run : runs) {
        const double seconds = Best(run.Arguments, rounds);
        if (seconds < 0) {
            std::printf("%-38s %10s\n", run.Name, "failed");
            continue;
        }
        if (ours < 0)
            ours = seconds;
        std::printf("%-38s %10.2f %16.0f %9.1f×\n", run.Name, seconds, count / seconds,
                    seconds / ours);
        std::fflush(stdout);
    }
    unlink(file.c_str());
    rmdir(folder);
    return 0;
}
