/// @file
/// A request object from a URL, in one call.
#pragma once

#include "devices/device_url.h"
#include "devices/dialect_request.h"

#include <string>

namespace koine {

/// What can be said about a device beyond its URL. Empty texts leave things as they are.
struct DeviceOptions {
    std::string username;   ///< instead of the one in the URL
    std::string password;   ///< instead of the one in the URL
    std::string vendor;     ///< "TOVLIN..." and "ONLY_STREAM..." have meanings
    std::string uriPattern; ///< of stream URIs, see `UriPattern`
    unsigned int rtspPort = 554;
    bool credentialsInUri = false;
    unsigned int connections = 2; ///< at a time; with 1 nothing is asked ahead
};

/// Makes a request object for the device at `url` ("http://user:password@host:port"). Nothing is sent yet.
/// @throws DeviceUrlError when the URL cannot be used; its text never holds the password
/// @throws UriPatternError when the pattern cannot be used
KOINE_EXPORT boost::shared_ptr<DialectRequest> openDevice(const std::string& url,
                                                          const DeviceOptions& options = {});

/// The same for an object of a class of one's own that already exists.
KOINE_EXPORT void setUpDevice(DialectRequest& device, const DeviceUrl& url,
                              const DeviceOptions& options = {});

} // namespace koine
