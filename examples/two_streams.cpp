// Two stream users of one device, each on a thread of its own: live view at 1280x720, and a mobile client.
//
//     two_streams http://admin:secret@192.168.0.10

#include "devices/answer.h"
#include "devices/open_device.h"

#include <array>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

namespace {

struct Viewer {
    unsigned int uid; // the host's own number for who asks
    const char* wish;
    std::string told;
};

// Starts the stream and finds out what it became. The object lets one request at a time through; each user's
// choices are kept apart by the uid.
void watch(koine::DialectRequest& camera, Viewer& viewer) {
    const koine::Answer started =
        koine::request(camera, viewer.uid,
                       std::string("Stream.cgi?action=set&StreamSetup.Stream=RTP-Unicast"
                                   "&StreamSetup.Transport.Protocol=TCP") +
                           viewer.wish);
    if (!started.ok()) {
        viewer.told = "not started: result " + std::to_string(started.result);
        return;
    }
    // Both are answered without asking the device again.
    CgiMap stream = koine::request(camera, viewer.uid, "Stream.cgi?action=get").values();
    const std::string token = stream["ProfileToken"];
    CgiMap uri =
        koine::request(camera, viewer.uid, "Onvif.cgi?action=GetStreamUri&ProfileToken=" + token).values();
    viewer.told = token + " " + stream["Stream.Profile.Resolution.Width"] + "x" +
                  stream["Stream.Profile.Resolution.Height"] + " " + uri["GetStreamUriResponse.MediaUri.Uri"];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: two_streams URL\n";
        return 2;
    }
    try {
        const auto camera = koine::openDevice(argv[1]);
        std::array<Viewer, 2> viewers = {{
            {1, "&ProfileMode=AUTO&StreamSetup.VideoEncoderConfiguration.Resolution.NxN=1280x720", {}},
            {2, "&ProfileMode=MOBILE", {}},
        }};
        std::thread mobile([&] { watch(*camera, viewers[1]); });
        watch(*camera, viewers[0]);
        mobile.join();
        for (const Viewer& viewer : viewers)
            std::cout << "user " << viewer.uid << ": " << viewer.told << "\n";
        std::cout << camera->requestsSent() << " requests to the device\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
}
