// Devices of hosts in C, over loopback HTTP.

#include "simulator/simulated_device.h"
#include "tests/capi/c_device.h"

#include <gtest/gtest.h>

#include <thread>

extern "C" {
koine_options koine_test_options_of_c(void);
int koine_test_options_are_initial(void);
}

namespace koine::test {
namespace {

constexpr const char* kPassword = "can4ry-s3cret";
constexpr const char* kSetUp = "Stream.cgi?action=set&StreamSetup.Stream=RTP-Unicast"
                               "&StreamSetup.Transport.Protocol=TCP";

sim::Options guardedDome() {
    sim::Options options(sim::builtinModel("dome"));
    options.auth = sim::AuthKind::digestMd5;
    options.username = "admin";
    options.password = kPassword;
    return options;
}

std::string urlWithPassword(const sim::SimulatedDevice& device, const std::string& password) {
    return "http://admin:" + password + "@127.0.0.1:" + std::to_string(device.port());
}

std::string streamUri(const CDevice& device) {
    EXPECT_EQ(asked(device, kSetUp).result, KOINE_OK);
    const CReply reply = asked(device, "Onvif.cgi?action=GetStreamUri");
    return taken(koine_value(reply.text.c_str(), "GetStreamUriResponse.MediaUri.Uri"));
}

TEST(CDeviceTest, AnswersLinesFromTheDeviceAndThenFromWhatIsKnown) {
    sim::SimulatedDevice dome(guardedDome());
    const CDevice device = opened(urlWithPassword(dome, kPassword));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(koine_address(device.get()), dome.url());
    const CReply login = asked(device, "Login.cgi");
    EXPECT_EQ(login.result, KOINE_OK);
    EXPECT_EQ(taken(koine_value(login.text.c_str(), "Product-Name")), "TL-4410 Dome");
    EXPECT_EQ(koine_requests_sent(device.get()), 1U);
    EXPECT_EQ(asked(device, "Login.cgi", 2).text, login.text);
    EXPECT_EQ(koine_requests_sent(device.get()), 1U);
    EXPECT_EQ(koine_requests_failed(device.get()), 0U);
}

TEST(CDeviceTest, AStreamIsStartedAndHasAUri) {
    sim::SimulatedDevice dome(guardedDome());
    EXPECT_EQ(
        streamUri(opened(urlWithPassword(dome, kPassword))).rfind("rtsp://127.0.0.1:554/PROFILE-MAIN", 0),
        0U);
}

TEST(CDeviceTest, WrongCredentialsAndAnUnknownLineHaveTheirResults) {
    sim::SimulatedDevice dome(guardedDome());
    const CReply refused = asked(opened(urlWithPassword(dome, "wrong")), "Login.cgi");
    EXPECT_EQ(refused.result, KOINE_UNAUTHORIZED);
    EXPECT_EQ(koine_status(refused.text.c_str()), -35);
    const CDevice device = opened(urlWithPassword(dome, kPassword));
    const CReply unknown = asked(device, "Nope.cgi");
    EXPECT_EQ(unknown.result, KOINE_NO_FUNCTION);
    EXPECT_EQ(unknown.text, "-11\nERROR: Unknown parameter.\n");
    EXPECT_EQ(koine_requests_failed(device.get()), 1U);
}

TEST(CDeviceTest, ADeviceThatIsNotThereCannotBeReached) {
    const CDevice device = opened("http://127.0.0.1:9");
    EXPECT_EQ(asked(device, "Login.cgi").result, KOINE_CANNOT_CONNECT);
}

TEST(CDeviceTest, ASlowDeviceMeetsTheTimeLimit) {
    sim::SimulatedDevice dome(guardedDome());
    dome.setFault(sim::parseFault("hang"));
    koine_set_request_time_limit(100);
    koine_set_connect_time_limit(100);
    EXPECT_EQ(asked(opened(urlWithPassword(dome, kPassword)), "Login.cgi").result, KOINE_TIMEOUT);
    koine_set_request_time_limit(0);
    koine_set_connect_time_limit(0);
}

TEST(CDeviceTest, AUrlThatCannotBeUsedIsToldWithoutItsPassword) {
    koine_device* device = nullptr;
    char* problem = nullptr;
    EXPECT_EQ(koine_open("ftp://admin:can4ry-s3cret@host", nullptr, &device, &problem), KOINE_REFUSED);
    EXPECT_EQ(device, nullptr);
    const std::string text = taken(problem);
    EXPECT_NE(text.find("must begin with http://"), std::string::npos) << text;
    EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
}

TEST(CDeviceTest, OptionsAreTaken) {
    sim::SimulatedDevice dome(guardedDome());
    EXPECT_EQ(koine_test_options_are_initial(), 1);
    koine_options options = koine_test_options_of_c();
    options.username = "admin";
    options.password = kPassword;
    options.uri_pattern = "rtsp://[{credentials}@]{address}:{rtsp_port}/{token}";
    EXPECT_EQ(streamUri(opened(dome.url(), &options)), "rtsp://127.0.0.1:8554/PROFILE-MAIN");
    options.credentials_in_uri = 1;
    EXPECT_EQ(streamUri(opened(dome.url(), &options)),
              "rtsp://admin:can4ry-s3cret@127.0.0.1:8554/PROFILE-MAIN");
}

TEST(CDeviceTest, OneConnectionIsEnoughForADeviceThatHasNoMore) {
    sim::SimulatedDevice dome(guardedDome());
    koine_options options = KOINE_OPTIONS;
    options.connections = 1;
    streamUri(opened(urlWithPassword(dome, kPassword), &options));
    EXPECT_EQ(dome.counters().connections, 1U);
}

TEST(CDeviceTest, OptionsThatCannotBeUsedAreTold) {
    koine_options options = KOINE_OPTIONS;
    options.uri_pattern = "rtsp://{host}";
    koine_device* device = nullptr;
    char* problem = nullptr;
    EXPECT_EQ(koine_open("http://127.0.0.1", &options, &device, &problem), KOINE_REFUSED);
    EXPECT_NE(taken(problem).find("host"), std::string::npos);
}

TEST(CDeviceTest, AHostThatKnowsFewerOptionsIsUnderstood) {
    sim::SimulatedDevice dome(guardedDome());
    koine_options options = KOINE_OPTIONS;
    options.username = "admin";
    options.password = kPassword;
    options.rtsp_port = 8554; // behind the end that the size tells
    options.size = offsetof(koine_options, rtsp_port);
    EXPECT_EQ(streamUri(opened(dome.url(), &options)).rfind("rtsp://127.0.0.1:554/", 0), 0U);
}

TEST(CDeviceTest, MediaIsPreparedOnTheScaleOfStreams) {
    sim::SimulatedDevice dome(guardedDome());
    const CDevice device = opened(urlWithPassword(dome, kPassword));
    EXPECT_EQ(koine_prepare_media(device.get(), 1), KOINE_OK);
    const CReply media = asked(device, "Config.cgi?action=get&category=Media.*");
    EXPECT_EQ(taken(koine_value(media.text.c_str(), "Media.Profiles.Count")), "3");
    EXPECT_EQ(
        taken(koine_value(media.text.c_str(), "Media.Profiles.Profile1.VideoEncoderConfiguration.Quality")),
        "6");
}

TEST(CDeviceTest, PreparingAnUnreachableDeviceSaysSo) {
    EXPECT_EQ(koine_prepare_media(opened("http://127.0.0.1:9").get(), 1), KOINE_CANNOT_CONNECT);
}

TEST(CDeviceTest, ADisconnectedDeviceConnectsAgain) {
    sim::SimulatedDevice dome(guardedDome());
    const CDevice device = opened(urlWithPassword(dome, kPassword));
    EXPECT_EQ(asked(device, "PTZ.cgi?stop=1").result, KOINE_OK);
    koine_disconnect(device.get());
    EXPECT_EQ(asked(device, "PTZ.cgi?stop=1").result, KOINE_OK);
    EXPECT_EQ(dome.counters().connections, 2U);
}

TEST(CDeviceTest, ThreadsShareADevice) {
    sim::SimulatedDevice dome(guardedDome());
    const CDevice device = opened(urlWithPassword(dome, kPassword));
    const auto ask = [&](unsigned int uid) {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(asked(device, "Login.cgi", uid).result, KOINE_OK);
    };
    std::thread other([&] { ask(2); });
    ask(1);
    other.join();
    EXPECT_EQ(koine_requests_sent(device.get()), 1U);
}

TEST(CDeviceTest, DiagnosticsGoToTheSinkWithoutPasswords) {
    sim::SimulatedDevice dome(guardedDome());
    std::string lines;
    koine_trace_to(
        [](const char* line, void* context) { static_cast<std::string*>(context)->append(line) += '\n'; },
        &lines);
    EXPECT_NE(asked(opened(urlWithPassword(dome, kPassword)), "Nope.cgi").result, KOINE_OK);
    koine_trace_to(nullptr, nullptr);
    EXPECT_NE(lines.find("Nope.cgi"), std::string::npos) << lines;
    EXPECT_EQ(lines.find(kPassword), std::string::npos) << lines;
}

} // namespace
} // namespace koine::test
