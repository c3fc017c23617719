// The smallest host: asks a device what it is.
//
//     smallest_host http://admin:secret@192.168.0.10

#include "devices/answer.h"
#include "devices/open_device.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: smallest_host URL\n";
        return 2;
    }
    try {
        // One object for the device, for as long as the host needs it. Nothing is sent yet.
        const auto camera = koine::openDevice(argv[1]);

        // Stream user 1 asks. There is always a text; the result says what it is worth.
        const koine::Answer answer = koine::request(*camera, 1, "Login.cgi");
        std::cout << answer.text;
        return answer.ok() ? 0 : 1;
    } catch (const std::exception& error) { // a URL that cannot be used
        std::cerr << error.what() << "\n";
        return 2;
    }
}
