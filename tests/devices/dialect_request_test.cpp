#include "devices/answer.h"
#include "devices/open_device.h"
#include "tests/devices/scripted_client.h"
#include "text/owned_text.h"

#include <gtest/gtest.h>

namespace koine {
namespace {

constexpr const char* kUnknown = "-11\nERROR: Unknown parameter.\n";

class DialectRequestTest : public ::testing::Test {
protected:
    DialectRequestTest() {
        peer.answers("Login.cgi", "0\nOK\nProduct-Name=CAM\n");
        peer.answers("Echo.cgi", "0\nOK\nEcho=1\n");
    }

    /// The step itself, without the dispatch before it.
    int send(const std::string& line, std::string* text = nullptr) {
        std::string url = line;
        OwnedText answer;
        const int result =
            device->requestCgi(1, url.data(), OutText(answer), REQCGI_METHOD_GET, REQCGI_CONNECTION_KEEP);
        if (text != nullptr)
            *text = answer ? answer.get() : "(none)";
        return result;
    }

    std::string uri(const char* encoding, const char* audio, int width, int height) {
        OwnedText text;
        const int result = device->buildStreamUri(1, device->server_address(), device->server_port(),
                                                  encoding, audio, width, height, OutText(text));
        return result == kOk ? text.get() : "result " + std::to_string(result);
    }

    test::ScriptedDevice peer;
    boost::shared_ptr<DialectRequest> device = openDevice("http://admin:pw@10.0.0.5:8080");
};

TEST_F(DialectRequestTest, ABareLineBecomesTheDevicesUrl) {
    std::string text;
    EXPECT_EQ(send("Echo.cgi?a=1", &text), 1);
    EXPECT_EQ(send("/Echo.cgi?a=2"), 1);
    EXPECT_EQ(peer.urls(), (std::vector<std::string>{"http://10.0.0.5:8080/Echo.cgi?a=1",
                                                     "http://10.0.0.5:8080/Echo.cgi?a=2"}));
    EXPECT_EQ(text, "0\nOK\nEcho=1\n");
    EXPECT_EQ(peer.sent()[0].username, "admin");
    EXPECT_EQ(peer.sent()[0].password, "pw");
}

TEST_F(DialectRequestTest, MethodAndConnectionArePassedOn) {
    std::string url = "Echo.cgi";
    device->requestCgi(1, url.data(), nullptr, REQCGI_METHOD_POST, REQCGI_CONNECTION_CLOSE);
    ASSERT_EQ(peer.sent().size(), 1U);
    EXPECT_EQ(peer.sent()[0].method, 2);
    EXPECT_EQ(peer.sent()[0].connection, 1);
}

TEST_F(DialectRequestTest, AUrlOfTheDeviceIsSentAsItIs) {
    EXPECT_EQ(send("HTTP://10.0.0.5:8080/Echo.cgi"), 1);
    EXPECT_EQ(peer.urls(), std::vector<std::string>{"HTTP://10.0.0.5:8080/Echo.cgi"});
    device->set_server_address("Camera.Local");
    EXPECT_EQ(send("http://camera.local:8080/Echo.cgi"), 1) << "the case of a name does not matter";
    EXPECT_EQ(send("https://camera.local/Echo.cgi"), 1) << "the credentials are better protected";
}

TEST_F(DialectRequestTest, NoOtherHostEverGetsTheCredentials) {
    for (const char* line :
         {"http://10.0.0.6:8080/Echo.cgi", "http://10.0.0.50/Echo.cgi",
          "http://10.0.0.5@evil.example/Echo.cgi", "http://10.0.0.5:8080@evil.example/Echo.cgi",
          "http://evil.example#10.0.0.5/Echo.cgi", "ftp://10.0.0.5/Echo.cgi", "http:///Echo.cgi",
          "http://10.0.0.5:70000/Echo.cgi", "x://"}) {
        std::string text;
        EXPECT_EQ(send(line, &text), -2) << line;
        EXPECT_EQ(text, "(none)");
    }
    EXPECT_TRUE(peer.sent().empty());
    EXPECT_EQ(device->requestsSent(), 0U);
}

TEST_F(DialectRequestTest, WhatOnlyLooksLikeAUrlStaysWithTheDevice) {
    for (const char* line :
         {"//evil.example/Echo.cgi", "Echo.cgi?to=http://evil.example/", "Echo.cgi&x=a://b"})
        EXPECT_EQ(send(line), 1) << line;
    for (const std::string& url : peer.urls())
        EXPECT_EQ(url.rfind("http://10.0.0.5:8080/", 0), 0U) << url;
}

TEST_F(DialectRequestTest, ATlsDeviceIsNeverAskedInTheClear) {
    device->set_server_address("https://10.0.0.5");
    EXPECT_EQ(send("http://10.0.0.5:8080/Echo.cgi"), -2);
    EXPECT_EQ(send("https://10.0.0.5:8080/Echo.cgi"), 1);
    device->set_server_address("10.0.0.5");
    device->set_server_port(443);
    EXPECT_EQ(send("http://10.0.0.5:443/Echo.cgi"), -2);
    EXPECT_EQ(peer.sent().size(), 1U);
}

TEST_F(DialectRequestTest, NullIsRefusedAndCostsNothing) {
    EXPECT_EQ(device->requestCgi(1, nullptr, nullptr, REQCGI_METHOD_GET, REQCGI_CONNECTION_KEEP), -2);
    EXPECT_EQ(device->requestsSent(), 0U);
}

TEST_F(DialectRequestTest, AnAddressThatMakesNoUrlIsRefused) {
    device->set_server_address("no host");
    EXPECT_EQ(send("Echo.cgi"), -2);
    EXPECT_TRUE(peer.sent().empty());
}

struct Refusal {
    const char* answer;
    int result;
};

TEST_F(DialectRequestTest, TheStatusOfASetIsItsResult) {
    for (const Refusal& refusal :
         {Refusal{kUnknown, -11}, Refusal{"-35\nERROR: Authentication error.\n", -1},
          Refusal{"1\nsomething\n", -2}, Refusal{"5\n", 5}, Refusal{"-12", -12}, Refusal{"0\nOK\n", 1},
          Refusal{"<html>log in</html>", -2}, Refusal{"", 1}}) {
        peer.answers("Config.cgi?action=set", refusal.answer);
        std::string text;
        EXPECT_EQ(send("Config.cgi?action=set&Video.A=1", &text), refusal.result) << refusal.answer;
        if (refusal.result != 1) {
            EXPECT_EQ(text, "(none)") << "a refused request gives no answer";
        }
    }
}

TEST_F(DialectRequestTest, OnlySetsAreJudgedByTheirText) {
    peer.answers("Echo.cgi", kUnknown);
    std::string text;
    EXPECT_EQ(send("Echo.cgi", &text), 1);
    EXPECT_EQ(text, kUnknown);
}

TEST_F(DialectRequestTest, RefusedSettingsNeverReachTheCaches) {
    peer.answers("Config.cgi?action=get&category=Video.*", "0\nOK\nVideo.I0.Brightness=50\n");
    peer.answers("Config.cgi?action=set", kUnknown);
    const std::string get = "Config.cgi?action=get&category=Video.*";
    EXPECT_EQ(request(*device, 1, get).text, "0\nOK\nVideo.I0.Brightness=50\n");
    const Answer refused = request(*device, 1, "Config.cgi?action=set&Video.I0.Brightness=900");
    EXPECT_EQ(refused.result, -11);
    EXPECT_EQ(refused.text, kUnknown);
    EXPECT_EQ(request(*device, 1, get).text, "0\nOK\nVideo.I0.Brightness=50\n");

    peer.answers("Config.cgi?action=set", "0\nOK\n");
    EXPECT_EQ(request(*device, 1, "Config.cgi?action=set&Video.I0.Brightness=60").result, 1);
    EXPECT_EQ(request(*device, 1, get).text, "0\nOK\nVideo.I0.Brightness=60\n");
}

TEST_F(DialectRequestTest, RefusedCredentialsOfASetGiveTheirOwnAnswer) {
    peer.answers("Config.cgi?action=set", "-35\nERROR: Authentication error.\n");
    const Answer refused = request(*device, 1, "Config.cgi?action=set&Video.I0.Brightness=1");
    EXPECT_EQ(refused.result, -1);
    EXPECT_EQ(refused.text, "-35\nERROR: Authentication error.\n");
}

TEST_F(DialectRequestTest, AFailedRequestLeavesTheAnswerAlone) {
    peer.fails("Echo.cgi", -4);
    std::string text;
    EXPECT_EQ(send("Echo.cgi", &text), -4);
    EXPECT_EQ(text, "(none)");
}

TEST_F(DialectRequestTest, TheCountersTellCacheFromDevice) {
    EXPECT_EQ(request(*device, 1, "Login.cgi").result, 1);
    EXPECT_EQ(device->requestsSent(), 1U);
    EXPECT_EQ(request(*device, 1, "Login.cgi").result, 1);
    EXPECT_EQ(device->requestsSent(), 1U) << "the second answer came from the cache";
    EXPECT_EQ(device->requestsFailed(), 0U);
    EXPECT_EQ(request(*device, 1, "PTZ.cgi?up=1").result, -14);
    EXPECT_EQ(device->requestsSent(), 2U);
    EXPECT_EQ(device->requestsFailed(), 1U);
}

TEST_F(DialectRequestTest, ProbeAsksForTheLoginOnce) {
    EXPECT_EQ(device->probe(7), 1);
    EXPECT_EQ(device->probe(7), 1);
    EXPECT_EQ(peer.urls(), std::vector<std::string>{"http://10.0.0.5:8080/Login.cgi"});
}

TEST_F(DialectRequestTest, ProbeTellsWhyItCannotDriveTheDevice) {
    peer.fails("Login.cgi", -1);
    EXPECT_EQ(device->probe(7), -1);
    peer.answers("Login.cgi", "<html>");
    EXPECT_EQ(device->probe(7), -2);
}

TEST_F(DialectRequestTest, AChangedPictureSizeAsksForAReconnect) {
    peer.answers("Config.cgi?action=set", "0\nOK\n");
    const Answer answer = request(
        *device, 1,
        "Config.cgi?action=set&Media.Profiles.Profile1.VideoEncoderConfiguration.Resolution.Width=1280");
    EXPECT_EQ(answer.result, 1);
    EXPECT_EQ(answer.text, "0\nOK\n;StreamSetup.Reconnect=1");
}

TEST_F(DialectRequestTest, AProfileIsSynchronisedOnlyWithMediaProfiles) {
    EXPECT_EQ(device->syncProfileToken(1), 1);
    EXPECT_TRUE(peer.sent().empty());
}

TEST_F(DialectRequestTest, TheUriNamesTokenEncodingAndSize) {
    EXPECT_EQ(uri("H264", "ULAW", 1280, 720), "rtsp://10.0.0.5:554/PROFILE-1?encoding=H264&size=1280x720");
    EXPECT_EQ(uri("MPEG4", nullptr, 0, 0), "rtsp://10.0.0.5:554/PROFILE-1?encoding=MPEG4");
    EXPECT_EQ(uri("", nullptr, -1, 720), "rtsp://10.0.0.5:554/PROFILE-1");
    EXPECT_EQ(uri(nullptr, nullptr, 1280, 0), "rtsp://10.0.0.5:554/PROFILE-1");
}

TEST_F(DialectRequestTest, TheUriUsesTheAddressWithoutItsScheme) {
    device->set_server_address("https://fe80::1%eth0");
    EXPECT_EQ(uri(nullptr, nullptr, 0, 0), "rtsp://[fe80::1%25eth0]:554/PROFILE-1");
    device->set_server_address("camera.local");
    device->setRtspPort(8554);
    EXPECT_EQ(uri(nullptr, nullptr, 0, 0), "rtsp://camera.local:8554/PROFILE-1");
}

TEST_F(DialectRequestTest, TheUriCarriesCredentialsOnlyWhenAskedTo) {
    device->set_username("ad min");
    device->set_password("p:@/");
    EXPECT_EQ(uri(nullptr, nullptr, 0, 0), "rtsp://10.0.0.5:554/PROFILE-1");
    device->setCredentialsInUri(true);
    EXPECT_EQ(uri(nullptr, nullptr, 0, 0), "rtsp://ad%20min:p%3A%40%2F@10.0.0.5:554/PROFILE-1");
    device->set_username("");
    EXPECT_EQ(uri(nullptr, nullptr, 0, 0), "rtsp://10.0.0.5:554/PROFILE-1");
}

TEST_F(DialectRequestTest, ValuesInTheUriAreEncoded) {
    device->get_streamid_client(1)->set_profile_token("a/b?c=d e");
    device->setUriPattern("{token}|{encoding}|{audio}");
    EXPECT_EQ(uri("H.264+", "U&L", 0, 0), "a%2Fb%3Fc%3Dd%20e|H.264%2B|U%26L");
}

TEST_F(DialectRequestTest, ABadPatternLeavesTheOldOne) {
    device->setUriPattern("{address}");
    EXPECT_THROW(device->setUriPattern("{addresss}"), UriPatternError);
    EXPECT_EQ(uri("H264", nullptr, 0, 0), "10.0.0.5");
}

TEST_F(DialectRequestTest, WithoutAPlaceForTheUriNothingIsBuilt) {
    EXPECT_EQ(device->buildStreamUri(1, "a", 80, "H264", nullptr, 0, 0, nullptr), -2);
}

} // namespace
} // namespace koine
