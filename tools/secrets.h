/// @file
/// Passwords: out of the process list, out of messages.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace koine::tool {

/// The command's arguments, with the passwords of URLs taken out: "http://user:secret@host" reads
/// "http://user@host" from here on, so that no message and no list of processes can show the password. The
/// list of processes shows no secret in a request line or a setting either.
class Arguments {
public:
    /// Overwrites `argv` itself as well, which is what the process list shows.
    Arguments(int argc, char** argv);

    const std::vector<std::string>& texts() const { return texts_; }

    /// The URL as it was given, for opening the device.
    std::string withPassword(const std::string& url) const;

private:
    std::vector<std::string> texts_;
    std::map<std::string, std::string> complete_;
};

/// A request line or a setting as it may be shown: the values of passwords, tokens and the like are "*".
std::string withoutSecrets(std::string line);

/// The first line of a file, or of standard input for "-".
/// @throws Failure when it cannot be read or is empty
std::string readPasswordFile(const std::string& path);

/// Asks on the terminal, without echo.
/// @throws Failure when nothing was typed in
std::string promptPassword(const std::string& question);

/// Can a person be asked? True when standard input is a terminal.
bool canPrompt();

} // namespace koine::tool
