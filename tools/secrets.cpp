// Passwords: out of the process list, out of messages.

#include "tools/secrets.h"

#include "default_platform/trace_line.h"
#include "tools/failure.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>

#include <termios.h>
#include <unistd.h>

namespace koine::tool {
namespace {

/// Where the password of "scheme://user:password@host" lies, its colon included. Generous on purpose: what
/// merely looks like one is left out of messages too. A request line is no URL: its "?" comes first.
struct Span {
    std::size_t begin;
    std::size_t length;
};

std::optional<Span> passwordIn(std::string_view text) {
    const std::size_t scheme = text.find("://");
    const bool hasScheme = scheme != std::string_view::npos && text.find_first_of("?&=") > scheme;
    const std::size_t first = hasScheme ? scheme + 3 : 0;
    const std::size_t colon = text.find(':', first);
    const std::size_t at = text.rfind('@');
    if (colon == std::string_view::npos || at == std::string_view::npos || at < colon)
        return std::nullopt;
    if (!hasScheme && text.find_first_of("/?&=") < at)
        return std::nullopt;
    return Span{colon, at - colon};
}

void takeOut(char* argument, Span password) {
    const std::size_t length = std::strlen(argument);
    const std::size_t rest = password.begin + password.length;
    std::memmove(argument + password.begin, argument + rest, length - rest);
    std::memset(argument + length - password.length, 0, password.length);
}

/// What traces may not show, messages and the list of processes may not either.
void hideSecrets(char* argument) {
    const std::size_t length = std::strlen(argument);
    const std::size_t shown = platform::tidyTraceLine(argument, length);
    std::memset(argument + shown, 0, length - shown);
}

volatile std::sig_atomic_t g_interrupted = 0;

void noteInterrupt(int /*signal*/) { g_interrupted = 1; }

/// Echo off for as long as it lives. An interrupt ends the input instead of the program, which would leave
/// the terminal mute.
class SilentTerminal {
public:
    SilentTerminal() {
        g_interrupted = 0;
        struct sigaction note {};
        note.sa_handler = noteInterrupt;
        sigaction(SIGINT, &note, &interruptBefore_);
        known_ = tcgetattr(STDIN_FILENO, &before_) == 0;
        if (!known_)
            return;
        termios silent = before_;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    ~SilentTerminal() {
        if (known_)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &before_);
        sigaction(SIGINT, &interruptBefore_, nullptr);
    }
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;

private:
    termios before_{};
    struct sigaction interruptBefore_ {};
    bool known_ = false;
};

std::string firstLine(std::istream& stream, const std::string& name) {
    std::string line;
    if (!std::getline(stream, line))
        throw Failure(ExitCode::usage, "password file " + name +
                                           ": cannot be read or is empty; check its "
                                           "name and permissions");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

Arguments::Arguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string complete = argv[i];
        if (const std::optional<Span> password = passwordIn(complete)) {
            takeOut(argv[i], *password);
            complete_.emplace(argv[i], complete);
        }
        texts_.emplace_back(argv[i]);
        hideSecrets(argv[i]);
    }
}

std::string Arguments::withPassword(const std::string& url) const {
    const auto found = complete_.find(url);
    return found == complete_.end() ? url : found->second;
}

std::string withoutSecrets(std::string line) {
    line.resize(platform::tidyTraceLine(line.data(), line.size()));
    return line;
}

std::string readPasswordFile(const std::string& path) {
    if (path == "-")
        return firstLine(std::cin, "-");
    std::ifstream file(path);
    return firstLine(file, path);
}

std::string promptPassword(const std::string& question) {
    std::cerr << question << std::flush;
    std::string line;
    const SilentTerminal silent;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    std::cerr << '\n';
    if (!read || g_interrupted != 0)
        throw Failure(ExitCode::usage, "no password was typed in; give one with --password-file");
    return line;
}

bool canPrompt() { return isatty(STDIN_FILENO) == 1; }

} // namespace koine::tool
