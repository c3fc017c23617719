#include "devices/answer.h"
#include "devices/open_device.h"
#include "tests/devices/scripted_client.h"

#include <gtest/gtest.h>

namespace koine {
namespace {

TEST(OpenDeviceTest, TheUrlTellsAddressPortAndCredentials) {
    const auto device = openDevice("http://admin:s3cret@10.0.0.5:8080");
    EXPECT_STREQ(device->server_address(), "10.0.0.5");
    EXPECT_EQ(device->server_port(), 8080U);
    EXPECT_EQ(device->get_username(), "admin");
    EXPECT_EQ(device->get_password(), "s3cret");
    EXPECT_STREQ(device->getVendor(), "");
    EXPECT_EQ(device->rtspPort(), 554U);
}

TEST(OpenDeviceTest, NothingIsSentYet) {
    const test::ScriptedDevice peer;
    const auto device = openDevice("http://10.0.0.5");
    EXPECT_TRUE(peer.sent().empty());
    EXPECT_EQ(device->requestsSent(), 0U);
}

TEST(OpenDeviceTest, OptionsWinOverTheUrl) {
    DeviceOptions options;
    options.username = "operator";
    options.password = "other";
    options.vendor = "TOVLIN";
    options.rtspPort = 8554;
    const auto device = openDevice("http://admin:s3cret@10.0.0.5", options);
    EXPECT_EQ(device->get_username(), "operator");
    EXPECT_EQ(device->get_password(), "other");
    EXPECT_STREQ(device->getVendor(), "TOVLIN");
    EXPECT_EQ(device->rtspPort(), 8554U);
}

TEST(OpenDeviceTest, APasswordAloneGoesWithTheUserOfTheUrl) {
    DeviceOptions options;
    options.password = "from a file";
    const auto device = openDevice("http://admin@10.0.0.5", options);
    EXPECT_EQ(device->get_username(), "admin");
    EXPECT_EQ(device->get_password(), "from a file");
}

TEST(OpenDeviceTest, AnHttpsDeviceIsAskedOverTlsOnAnyPort) {
    test::ScriptedDevice peer;
    peer.answers("Login.cgi", "0\nOK\n");
    const auto device = openDevice("https://10.0.0.5:8443");
    request(*device, 1, "Login.cgi");
    ASSERT_EQ(peer.sent().size(), 1U);
    EXPECT_EQ(peer.sent()[0].url, "https://10.0.0.5:8443/Login.cgi");
}

TEST(OpenDeviceTest, ABadUrlAndABadPatternAreTold) {
    EXPECT_THROW(openDevice("10.0.0.5"), DeviceUrlError);
    DeviceOptions options;
    options.uriPattern = "{nothing}";
    EXPECT_THROW(openDevice("http://10.0.0.5", options), UriPatternError);
}

TEST(OpenDeviceTest, TheHostMayHoldItAsTheInterface) {
    test::ScriptedDevice peer;
    peer.answers("Login.cgi", "0\nOK\nProduct-Name=X\n");
    const boost::shared_ptr<IBaseRequest> device = openDevice("http://10.0.0.5");
    EXPECT_STREQ(device->deviceClass(), "DialectRequest");
    EXPECT_EQ(request(*device, 1, "Login.cgi").values()["Product-Name"], "X");
}

TEST(AnswerTest, TheStatusIsTheNumberInTheFirstLine) {
    EXPECT_EQ(answerStatus("0\nOK\n"), 0);
    EXPECT_EQ(answerStatus("-11\nERROR: Unknown parameter.\n"), -11);
    EXPECT_EQ(answerStatus("-35"), -35);
    EXPECT_EQ(answerStatus(" 7 \r\nx"), 7);
    EXPECT_EQ(answerStatus(""), 0);
    EXPECT_EQ(answerStatus("200 OK\n"), 0) << "no status line of the dialect";
    EXPECT_EQ(answerStatus("<html>\n-11"), 0);
    EXPECT_EQ(answerStatus("-99999999999999999999"), INT_MIN);
}

TEST(AnswerTest, AFailureHasItsErrorAnswerAndNoValues) {
    const test::ScriptedDevice peer;
    const auto device = openDevice("http://10.0.0.5");
    const Answer answer = request(*device, 1, "PTZ.cgi?x=1");
    EXPECT_EQ(answer.result, -14);
    EXPECT_FALSE(answer.ok());
    EXPECT_EQ(answer.text, "-11\nERROR: Unknown parameter.\n");
    EXPECT_EQ(answer.status(), -11);
    EXPECT_TRUE(answer.values().empty());
}

} // namespace
} // namespace koine
