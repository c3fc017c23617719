/// @file
/// The URL of a device, as a person writes it.
#pragma once

#include "koine/export.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace koine {

/// What is wrong with a device's URL. The text never holds a password.
class KOINE_EXPORT DeviceUrlError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The parts of "http://user:password@host:port".
struct DeviceUrl {
    bool https = false;
    std::string host; ///< without brackets
    unsigned int port = 80;
    std::string username; ///< decoded; empty when the URL has none
    std::string password; ///< decoded; empty when the URL has none

    /// The address as a request object keeps it: it begins with "https://" for a device that speaks TLS.
    KOINE_EXPORT std::string serverAddress() const;

    /// The URL for people and logs, without user name and password.
    KOINE_EXPORT std::string shown() const;
};

/// Reads "http://host", "https://user:password@host:port", "http://[::1]:8080/" and the like. Special
/// characters in the user name and password are written as "%XX".
/// @throws DeviceUrlError when the text is not such a URL
KOINE_EXPORT DeviceUrl parseDeviceUrl(std::string_view url);

} // namespace koine
