#include "console/text_agent.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kStartTimeoutMs = 5000;

// pkttyagent's full path, looked up in PATH before the process forks; empty
// where it is not installed.
std::string AgentProgram()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/pkttyagent";
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// The agent closes its end of the pipe once it is registered; EOF (or its
// end) comes then.
void AwaitRegistration(int readEnd)
{
    pollfd waiting{readEnd, POLLIN, 0};
    char byte;
    while (poll(&waiting, 1, kStartTimeoutMs) > 0 && read(readEnd, &byte, 1) > 0) {
    }
}
}  // namespace

bool TextAgent::Running()
{
    int status;
    if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) != 0)
        m_pid = -1;
    return m_pid > 0;
}

void TextAgent::EnsureRunning()
{
    if (Running() || isatty(STDIN_FILENO) == 0)
        return;
    const std::string program = AgentProgram();
    if (program.empty())
        return;
    int notify[2];
    if (pipe2(notify, O_CLOEXEC) != 0)
        return;
    const std::string process = std::to_string(getpid());
    const std::string notifyFd = std::to_string(notify[1]);
    std::vector<const char*> argv{program.c_str(), "--fallback",         "--process",
                                  process.c_str(),  "--notify-fd",        notifyFd.c_str(),
                                  nullptr};
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls until exec: the process has threads.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        fcntl(notify[1], F_SETFD, 0);
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(notify[1]);
    if (child > 0) {
        m_pid = child;
        AwaitRegistration(notify[0]);
    }
    close(notify[0]);
}

TextAgent::~TextAgent()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}
