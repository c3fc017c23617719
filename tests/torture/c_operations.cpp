// The interface for hosts in C: nothing is thrown, and a text that is not whole is not given out as one.
#include "scenarios.h"

#include "koine/koine.h"

#include <string_view>

namespace koine::torture {
namespace {

constexpr const char* kHttpUrl =
    "http://an-administrator:a%20long%20password@a-camera-with-a-name.example:8080";
constexpr const char* kAnswer = "0\nOK\nSome.Key.That.Is.Long=a value that is longer still\nB=2\nC=3\n";
constexpr int kValues = 3;

int count(const char* /*key*/, const char* /*value*/, void* context) {
    ++*static_cast<int*>(context);
    return 0;
}

void readAnswer(Subject& subject) {
    koine_status(kAnswer);
    char* const value = koine_value(kAnswer, "Some.Key.That.Is.Long");
    if (value != nullptr && std::string_view(value) != "a value that is longer still")
        ++subject.wrongTexts;
    koine_free(value);

    int visited = 0;
    const int result = koine_visit_values(kAnswer, count, &visited);
    subject.results.push_back(result);
    if (result == KOINE_OK && visited != kValues)
        ++subject.wrongTexts;
}

} // namespace

void cInterface(Subject& subject) {
    koine_options options = KOINE_OPTIONS;
    options.vendor = kLong;
    options.uri_pattern = "rtsp://{address}:{rtsp_port}/a/longer/path/{token}";
    koine_device* device = nullptr;
    char* problem = nullptr;
    subject.results.push_back(koine_open(kHttpUrl, &options, &device, &problem));
    koine_free(problem);
    subject.results.push_back(koine_open("http://no such host/", nullptr, nullptr, &problem));
    koine_free(problem);
    if (device != nullptr) {
        char* answer = nullptr;
        subject.results.push_back(koine_request(device, kUid, "Config.cgi?action=get&category=*", &answer));
        koine_free(answer);
        subject.results.push_back(koine_prepare_media(device, kUid));
        koine_disconnect(device);
        koine_address(device);
        koine_requests_sent(device);
        koine_requests_failed(device);
        koine_close(device);
    }
    readAnswer(subject);
    subject.results.push_back(koine_set_tls_authority_file("/a/path/that/is/too/long/to/stay/in/place.pem"));
    subject.results.push_back(koine_set_tls_authority_file(nullptr));
    subject.results.push_back(
        koine_set_tls_pinned_key("sha256//a-digest-that-is-too-long-to-stay-in-place="));
    subject.results.push_back(koine_set_tls_pinned_key(nullptr));
}

} // namespace koine::torture
