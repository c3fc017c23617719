#include "devices/device_url.h"
#include "devices/percent.h"

#include <gtest/gtest.h>

namespace koine {
namespace {

std::string errorOf(const std::string& url) {
    try {
        parseDeviceUrl(url);
    } catch (const DeviceUrlError& error) {
        return error.what();
    }
    return "no error";
}

TEST(DeviceUrlTest, ReadsEveryPart) {
    const DeviceUrl url = parseDeviceUrl("http://admin:secret@camera.local:8080");
    EXPECT_FALSE(url.https);
    EXPECT_EQ(url.host, "camera.local");
    EXPECT_EQ(url.port, 8080U);
    EXPECT_EQ(url.username, "admin");
    EXPECT_EQ(url.password, "secret");
    EXPECT_EQ(url.serverAddress(), "camera.local");
    EXPECT_EQ(url.shown(), "http://camera.local:8080");
}

TEST(DeviceUrlTest, TheSchemeGivesThePort) {
    EXPECT_EQ(parseDeviceUrl("http://a").port, 80U);
    EXPECT_EQ(parseDeviceUrl("https://a").port, 443U);
    EXPECT_EQ(parseDeviceUrl("HTTPS://a/").serverAddress(), "https://a");
}

TEST(DeviceUrlTest, AnIpv6AddressLosesItsBracketsAndGetsThemBackWhereItIsShown) {
    const DeviceUrl url = parseDeviceUrl("https://[::1]:8443/");
    EXPECT_EQ(url.host, "::1");
    EXPECT_EQ(url.serverAddress(), "https://::1");
    EXPECT_EQ(url.shown(), "https://[::1]:8443");
}

TEST(DeviceUrlTest, UserInformationIsDecoded) {
    const DeviceUrl url = parseDeviceUrl("http://a%40b:p%3a%2F%25@host");
    EXPECT_EQ(url.username, "a@b");
    EXPECT_EQ(url.password, "p:/%");
}

TEST(DeviceUrlTest, ThePasswordGoesUpToTheLastAt) {
    const DeviceUrl url = parseDeviceUrl("http://admin:p@ss:word@host");
    EXPECT_EQ(url.username, "admin");
    EXPECT_EQ(url.password, "p@ss:word");
    EXPECT_EQ(url.host, "host");
}

TEST(DeviceUrlTest, AUserNameNeedsNoPassword) {
    const DeviceUrl url = parseDeviceUrl("http://admin@host");
    EXPECT_EQ(url.username, "admin");
    EXPECT_EQ(url.password, "");
    EXPECT_EQ(parseDeviceUrl("http://admin:@host").password, "");
}

TEST(DeviceUrlTest, WhatIsNoDeviceUrlIsToldWithoutThePassword) {
    for (const char* url :
         {"", "host", "admin:s3cret@host", "ftp://admin:s3cret@host", "http://admin:s3cret@",
          "http://admin:s3cret@host:0", "http://admin:s3cret@host:70000", "http://admin:s3cret@host:s3cret",
          "http://admin:s3/cret@host", "http://admin:s3cret@host/Login.cgi", "http://admin:s3cret@host?x",
          "http://admin:s3cret%2@host", "http://admin:s3cret%zz@host", "http://admin:s3cret%00@host",
          "http://:s3cret@host", "http://admin:s3cret@ho st", "http://admin:s3cret@[::1", "http://"}) {
        const std::string error = errorOf(url);
        EXPECT_NE(error, "no error") << url;
        EXPECT_EQ(error.find("s3"), std::string::npos) << error;
        EXPECT_NE(error.find("write it like"), std::string::npos) << error;
    }
}

TEST(DeviceUrlTest, APathIsToldApartFromABadHost) {
    EXPECT_NE(errorOf("http://host/Login.cgi").find("must end after the host and port"), std::string::npos);
    EXPECT_NE(errorOf("host").find("must begin with http:// or https://"), std::string::npos);
}

TEST(PercentTest, OnlyUnreservedCharactersStayAsTheyAre) {
    EXPECT_EQ(percentEncoded("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(percentEncoded(" /?#[]@&=+%:"), "%20%2F%3F%23%5B%5D%40%26%3D%2B%25%3A");
    EXPECT_EQ(percentEncoded(std::string("\0\x7f\xc3\xa4", 4)), "%00%7F%C3%A4");
}

TEST(PercentTest, EveryByteButNulComesBack) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(percentDecoded(percentEncoded(text)).value_or("broken"), text) << byte;
    }
    EXPECT_FALSE(percentDecoded("%00"));
    EXPECT_FALSE(percentDecoded("%"));
    EXPECT_FALSE(percentDecoded("%4"));
    EXPECT_FALSE(percentDecoded("%g0"));
    EXPECT_EQ(percentDecoded("%4a%4A").value_or(""), "JJ");
}

} // namespace
} // namespace koine
