// The URL of a device, as a person writes it.

#include "devices/device_url.h"

#include "devices/percent.h"
#include "devices/schemes.h"
#include "platform/url.h"
#include "text/words.h"

#include <utility>

namespace koine {
namespace {

constexpr const char* kExample = "write it like http://user:password@192.168.0.10:80";

[[noreturn]] void fail(const std::string& what) {
    throw DeviceUrlError("the device URL " + what + "; " + kExample);
}

std::string decoded(std::string_view text, const char* name) {
    std::optional<std::string> plain = percentDecoded(text);
    if (!plain)
        fail(std::string("has a broken %XX escape in its ") + name);
    return *std::move(plain);
}

/// Takes "user:password@" off the front of the authority.
std::string_view takeUserInfo(std::string_view authority, DeviceUrl& url) {
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return authority;
    const std::string_view userInfo = authority.substr(0, at);
    const std::size_t colon = userInfo.find(':');
    url.username = decoded(userInfo.substr(0, colon), "user name");
    if (colon != std::string_view::npos)
        url.password = decoded(userInfo.substr(colon + 1), "password");
    if (url.username.empty() && !url.password.empty())
        fail("has a password but no user name");
    return authority.substr(at + 1);
}

} // namespace

std::string DeviceUrl::serverAddress() const { return https ? std::string(kHttps) + host : host; }

std::string DeviceUrl::shown() const {
    std::string text(https ? kHttps : kHttp);
    const bool isIpv6 = host.find(':') != std::string::npos;
    text += isIpv6 ? "[" + host + "]" : host;
    return text + ":" + std::to_string(port);
}

DeviceUrl parseDeviceUrl(std::string_view url) {
    DeviceUrl result;
    result.https = startsWithIgnoreCase(url, kHttps);
    if (!result.https && !startsWithIgnoreCase(url, kHttp))
        fail("must begin with http:// or https://");
    const std::string_view scheme = result.https ? kHttps : kHttp;
    const std::string_view rest = url.substr(scheme.size());
    const std::size_t end = rest.find_first_of("/?#");
    if (end != std::string_view::npos && rest.substr(end) != "/")
        fail("must end after the host and port; request lines are given on their own");

    // The user information is taken off first, so that no text of the parser can show it.
    const std::string_view host = takeUserInfo(rest.substr(0, end), result);
    const std::string bare = std::string(scheme).append(host).append("/");
    Url parser(bare.c_str());
    try {
        parser.parse_url();
    } catch (const Url::parse_error& error) {
        fail(std::string("cannot be used: ") + error.what());
    }
    result.host = parser.host();
    result.port = parser.port();
    return result;
}

} // namespace koine
