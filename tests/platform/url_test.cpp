#include "platform/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Good {
    const char* text;
    const char* host;
    unsigned int port;
};

struct Bad {
    const char* text;
    const char* error;
};

class GoodUrl : public testing::TestWithParam<Good> {};
class BadUrl : public testing::TestWithParam<Bad> {};

TEST_P(GoodUrl, GivesHostAndPort) {
    Url url(GetParam().text);
    url.parse_url();
    EXPECT_EQ(url.host(), GetParam().host);
    EXPECT_EQ(url.port(), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoodUrl,
    testing::Values(Good{"http://cam", "cam", 80}, Good{"https://cam", "cam", 443},
                    Good{"HTTP://cam:8080/Login.cgi", "cam", 8080}, Good{"hTTpS://cam:1/", "cam", 1},
                    Good{"http://cam:65535", "cam", 65535}, Good{"http://cam:/x", "cam", 80},
                    Good{"http://cam:00080/", "cam", 80},
                    Good{"http://192.168.1.9:81?a=b", "192.168.1.9", 81}, Good{"http://cam#part", "cam", 80},
                    Good{"http://cam?x=http://other:9/", "cam", 80}, Good{"http://cam/a@b:9/", "cam", 80},
                    Good{"http://cam/:9", "cam", 80}, Good{"http://admin:secret@cam:8000/", "cam", 8000},
                    Good{"http://admin@cam/", "cam", 80}, Good{"http://admin:@cam/", "cam", 80},
                    Good{"http://a%40b:c%3Ad@cam/", "cam", 80}, Good{"http://a b:p@ss\n@cam/", "cam", 80},
                    Good{"http://[::1]/", "::1", 80}, Good{"https://[fe80::1]:8443/x", "fe80::1", 8443},
                    Good{"http://u:p@[2001:db8::7]:90/", "2001:db8::7", 90},
                    Good{"http://[fe80::1%25eth0]:80/", "fe80::1%eth0", 80},
                    Good{"http://[fe80::1%2525]:80/", "fe80::1%25", 80},
                    Good{"http://[::ffff:10.0.0.1]/", "::ffff:10.0.0.1", 80},
                    Good{"http://my-cam.local.example/x y\nz\x01\xff", "my-cam.local.example", 80}));

TEST_P(BadUrl, SaysWhatIsWrongAndWhere) {
    Url url(GetParam().text);
    try {
        url.parse_url();
        FAIL() << "accepted: " << url.host();
    } catch (const Url::parse_error& error) {
        EXPECT_STREQ(error.what(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadUrl,
    testing::Values(Bad{"", "URL: neither http:// nor https:// at character 1"},
                    Bad{nullptr, "URL: neither http:// nor https:// at character 1"},
                    Bad{"Login.cgi", "URL: neither http:// nor https:// at character 1"},
                    Bad{" http://cam", "URL: neither http:// nor https:// at character 1"},
                    Bad{"http:/cam", "URL: neither http:// nor https:// at character 1"},
                    Bad{"ftp://cam", "URL: neither http:// nor https:// at character 1"},
                    Bad{"rtsp://cam", "URL: neither http:// nor https:// at character 1"},
                    Bad{"file:///etc/passwd", "URL: neither http:// nor https:// at character 1"},
                    Bad{"http://", "URL: no host at character 8"},
                    Bad{"https:///x", "URL: no host at character 9"},
                    Bad{"http://?a", "URL: no host at character 8"},
                    Bad{"http://:80", "URL: no host at character 8"},
                    Bad{"http://u:p@", "URL: no host at character 12"},
                    Bad{"http://u:p@:80/", "URL: no host at character 12"},
                    Bad{"http://cam:0/", "URL: port outside 1 to 65535 at character 12"},
                    Bad{"http://cam:65536/", "URL: port outside 1 to 65535 at character 12"},
                    Bad{"http://cam:70000", "URL: port outside 1 to 65535 at character 12"},
                    Bad{"http://cam:99999999999999999999999", "URL: port outside 1 to 65535 at character 12"},
                    Bad{"http://cam:-1", "URL: bad port at character 12"},
                    Bad{"http://cam:+80", "URL: bad port at character 12"},
                    Bad{"http://cam: 80", "URL: bad port at character 12"},
                    Bad{"http://cam:80x/", "URL: bad port at character 12"},
                    Bad{"http://u:p@cam:x/", "URL: bad port at character 16"},
                    Bad{"http://[::1]:x/", "URL: bad port at character 14"},
                    Bad{"http://a:b:80/", "URL: bad port at character 10"},
                    Bad{"http://::1/", "URL: no host at character 8"},
                    Bad{"http://[::1/", "URL: bad IPv6 address at character 8"},
                    Bad{"http://[::g]/", "URL: bad IPv6 address at character 8"},
                    Bad{"http://[::1]x:80/", "URL: bad IPv6 address at character 8"},
                    Bad{"http://[cam]/", "URL: bad IPv6 address at character 8"},
                    Bad{"http://[]/", "URL: bad IPv6 address at character 8"},
                    Bad{"http://ca m/", "URL: bad host at character 8"},
                    Bad{"http://ca\nm/", "URL: bad host at character 8"},
                    Bad{"http://u:p@ca\\m/", "URL: bad host at character 12"},
                    Bad{"http://cam%2f/", "URL: bad host at character 8"}));

TEST(Url, KnowsNothingBeforeItIsParsed) {
    const Url url("http://cam:8080/");
    EXPECT_EQ(url.host(), "");
    EXPECT_EQ(url.port(), 0U);
}

TEST(Url, ErrorNeverShowsThePassword) {
    for (const char* text : {"http://admin:s3cret@:80/", "http://admin:s3cret@ca m",
                             "http://admin:s3/cret@cam", "s3cret", "http://admin:s3cret@cam:0"}) {
        Url url(text);
        try {
            url.parse_url();
            FAIL() << text;
        } catch (const Url::parse_error& error) {
            EXPECT_EQ(std::string(error.what()).find("s3"), std::string::npos) << error.what();
        }
    }
}

TEST(Url, ErrorIsARuntimeError) {
    Url url("nothing");
    EXPECT_THROW(url.parse_url(), std::runtime_error);
}

TEST(Url, LongPathIsNoMatter) {
    const std::string text = "http://cam:81/" + std::string(1 << 20, 'x');
    Url url(text.c_str());
    url.parse_url();
    EXPECT_EQ(url.host(), "cam");
    EXPECT_EQ(url.port(), 81U);
}

TEST(Url, HostOfAMegabyteIsRefused) {
    const std::string text = "http://" + std::string(1 << 20, 'x') + ":81/";
    Url url(text.c_str());
    EXPECT_THROW(url.parse_url(), Url::parse_error);
    EXPECT_EQ(url.host(), "");
    EXPECT_EQ(url.port(), 0U);
}

TEST(Url, LongestHostNameHas255Characters) {
    const std::string longest(255, 'x');
    Url good(("http://" + longest).c_str());
    good.parse_url();
    EXPECT_EQ(good.host(), longest);
    Url bad(("http://" + longest + "x").c_str());
    EXPECT_THROW(bad.parse_url(), Url::parse_error);
}

} // namespace
