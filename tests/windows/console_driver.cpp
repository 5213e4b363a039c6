// Runs a console program on a Windows console of its own and writes down
// what that console shows when the program has ended, so that the Wine
// tests can check what a person at a console window would read there.
//
//   mirvel-console-driver SCREEN PROGRAM [ARGS...]
//
// The driver gives up whatever console it was started with, opens a new
// one, starts PROGRAM with its standard output and error on that console
// (and no input), waits for it and writes the console's rows, from the
// first to the cursor's, to the file SCREEN, one per line with trailing
// spaces trimmed.  Every other byte is kept, an escape code the console
// showed rather than carried out included.  Exits with PROGRAM's status,
// or 100 when the console or the program could not be set up.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int kSetUpFailed = 100;
constexpr DWORD kProgramTimeLimit = 20 * 60 * 1000;

int Fail(const char* what)
{
    std::fprintf(stderr, "mirvel-console-driver: %s failed (error %lu)\n", what, GetLastError());
    return kSetUpFailed;
}

// One argument as a Windows command line quotes it; the tests' arguments
// hold no quotes or backslashes before a quote.
std::string Quoted(const std::string& argument)
{
    return argument.find_first_of(" \t") == std::string::npos ? argument : '"' + argument + '"';
}

std::string CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 2; i < argc; ++i)
        line += (line.empty() ? "" : " ") + Quoted(argv[i]);
    return line;
}

// The rows from the first to the cursor's, trailing spaces trimmed.
bool ReadScreen(HANDLE console, std::vector<std::string>& rows)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info))
        return false;
    std::string row(static_cast<std::size_t>(info.dwSize.X), ' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterA(console, &row[0], static_cast<DWORD>(row.size()),
                                         COORD{0, y}, &read))
            return false;
        std::string text = row.substr(0, read);
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mirvel-console-driver SCREEN PROGRAM [ARGS...]\n");
        return 2;
    }
    FreeConsole();
    if (!AllocConsole())
        return Fail("AllocConsole");
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                       OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return Fail("opening the console");

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = console;
    startup.hStdError = console;
    PROCESS_INFORMATION process{};
    std::string commandLine = CommandLine(argc, argv);
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return Fail("starting the program");
    DWORD status = kSetUpFailed;
    if (WaitForSingleObject(process.hProcess, kProgramTimeLimit) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, kSetUpFailed);
        std::fprintf(stderr, "mirvel-console-driver: the program did not end in time\n");
    } else {
        GetExitCodeProcess(process.hProcess, &status);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::vector<std::string> rows;
    if (!ReadScreen(console, rows))
        return Fail("reading the console");
    std::FILE* screen = std::fopen(argv[1], "wb");
    if (screen == nullptr)
        return Fail("creating the screen file");
    for (const std::string& row : rows)
        std::fprintf(screen, "%s\n", row.c_str());
    std::fclose(screen);
    return static_cast<int>(status);
}
