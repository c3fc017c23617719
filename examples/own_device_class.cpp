// A device class of one's own: a camera that speaks the dialect but names its streams in its own way, and
// whose traffic the host wants to see.
//
//     own_device_class http://admin:secret@192.168.0.10

#include "devices/answer.h"
#include "devices/open_device.h"

#include <boost/make_shared.hpp>

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {

/// Every step of a request object is virtual; this class replaces two and keeps the rest.
class YardCamera : public koine::DialectRequest {
public:
    const char* deviceClass() override { return "YardCamera"; }

    /// The streams of this camera are numbered like its profiles.
    int buildStreamUri(unsigned int uid, const char* serverAddress, unsigned int /*serverPort*/,
                       const char* /*videoEncoding*/, const char* /*audioEncoding*/, int /*width*/,
                       int /*height*/, char** uri) override {
        if (uri == nullptr)
            return koine::kRefused;
        const std::string text =
            "rtsp://" + std::string(serverAddress) + "/live/" + std::to_string(profile_id(uid));
        *uri = strdup(text.c_str()); // texts that are handed out are freed with free()
        return *uri == nullptr ? koine::kNoResource : koine::kOk;
    }

    /// All that goes to the device comes through here.
    int requestCgi(unsigned int uid, char* url, char** answer, _REQCGI_METHOD_DEF method,
                   _REQCGI_CONNECTION_DEF connection) override {
        const int result = DialectRequest::requestCgi(uid, url, answer, method, connection);
        const std::string line = url == nullptr ? "" : url;
        std::cout << "  " << line.substr(0, line.find("&Media.")) << ": " << result << "\n";
        return result;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: own_device_class URL\n";
        return 2;
    }
    try {
        const auto camera = boost::make_shared<YardCamera>();
        koine::setUpDevice(*camera, koine::parseDeviceUrl(argv[1]));
        const koine::Answer started = koine::request(*camera, 1,
                                                     "Stream.cgi?action=set&StreamSetup.Stream=RTP-Unicast"
                                                     "&StreamSetup.Transport.Protocol=TCP");
        if (!started.ok()) {
            std::cerr << "the stream was not started: result " << started.result << "\n";
            return 1;
        }
        CgiMap answer = koine::request(*camera, 1, "Onvif.cgi?action=GetStreamUri").values();
        std::cout << camera->deviceClass() << ": " << answer["GetStreamUriResponse.MediaUri.Uri"] << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
}
