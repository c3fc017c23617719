#include "tests/platform/http_caller.h"
#include "tests/support/memory_gauge.h"
#include "tests/support/raw_server.h"

#include "default_platform/host_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using koine::test::always;
using koine::test::answerText;
using koine::test::firstLine;
using koine::test::headerOf;
using koine::test::HttpCaller;
using koine::test::HttpReply;
using koine::test::RawConnection;
using koine::test::RawServer;

struct StatusCase {
    const char* status;
    int result;
};

class HttpStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(HttpStatus, DecidesTheResult) {
    RawServer server(always(answerText(GetParam().status, "text")));
    HttpCaller caller;
    const HttpReply reply = caller.get(server.url());
    EXPECT_EQ(reply.result, GetParam().result);
    EXPECT_EQ(caller.client().GetStatus(), std::stoi(GetParam().status));
    EXPECT_EQ(reply.body, "text") << "a complete answer is handed out, whatever its status";
}

INSTANTIATE_TEST_SUITE_P(Table, HttpStatus,
                         testing::Values(StatusCase{"200 OK", 1}, StatusCase{"201 Created", 1},
                                         StatusCase{"299 x", 1}, StatusCase{"300 x", -6},
                                         StatusCase{"302 Found", -6}, StatusCase{"400 x", -6},
                                         StatusCase{"401 x", -1}, StatusCase{"402 x", -6},
                                         StatusCase{"403 x", -1}, StatusCase{"404 x", -14},
                                         StatusCase{"405 x", -14}, StatusCase{"406 x", -6},
                                         StatusCase{"500 x", -6}, StatusCase{"501 x", -14},
                                         StatusCase{"503 x", -6}, StatusCase{"999 x", -6}));

TEST(HttpClient, StatusBelow200ThatIsTheLastOneIsNoSuccess) {
    // The device takes up a protocol that nobody asked it for, so what follows has no end but the
    // connection's.
    RawServer server([](RawConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\nConnection: Upgrade\r\n\r\ntext");
    });
    HttpCaller caller;
    const HttpReply reply = caller.get(server.url());
    EXPECT_EQ(reply.result, -6);
    EXPECT_EQ(caller.client().GetStatus(), 101);
    EXPECT_EQ(reply.body, "text");
}

TEST(HttpClient, BodyIsHandedOutWithItsLength) {
    RawServer server(always(answerText("200 OK", "0\nOK\na=b\n")));
    HttpCaller caller;
    const HttpReply reply = caller.get(server.url("/Login.cgi"));
    EXPECT_EQ(reply.result, 1);
    EXPECT_EQ(reply.body, "0\nOK\na=b\n");
    EXPECT_EQ(firstLine(server.requests().at(0)), "GET /Login.cgi HTTP/1.1");
}

TEST(HttpClient, AnswerWithoutABodyGivesNull) {
    for (const std::string& text :
         {answerText("200 OK", ""), std::string("HTTP/1.1 204 No Content\r\n\r\n")}) {
        RawServer server(always(text));
        HttpCaller caller;
        const HttpReply reply = caller.get(server.url());
        EXPECT_EQ(reply.result, 1);
        EXPECT_FALSE(reply.hasBody);
    }
}

TEST(HttpClient, NulBytesInsideABodyAreKept) {
    const std::string body("0\nOK\n\0x\0", 8);
    RawServer server(always(answerText("200 OK", body)));
    HttpCaller caller;
    EXPECT_EQ(caller.get(server.url()).body, body);
}

TEST(HttpClient, ChunkedBodyIsJoined) {
    RawServer server(
        always("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n0\nO\r\n2\r\nK\n\r\n0\r\n\r\n"));
    HttpCaller caller;
    EXPECT_EQ(caller.get(server.url()).body, "0\nOK\n");
    EXPECT_EQ(caller.get(server.url()).body, "0\nOK\n");
    EXPECT_EQ(server.connections(), 1);
}

TEST(HttpClient, BodyWithoutALengthEndsWithTheConnection) {
    RawServer server([](RawConnection& connection) {
        connection.readRequest();
        connection.send("HTTP/1.0 200 OK\r\n\r\n0\nOK\n");
    });
    HttpCaller caller;
    EXPECT_EQ(caller.get(server.url()).body, "0\nOK\n");
    EXPECT_EQ(caller.get(server.url()).body, "0\nOK\n");
    EXPECT_EQ(server.connections(), 2);
}

TEST(HttpClient, BodyOfMegabytesArrivesWhole) {
    std::string body;
    for (int i = 0; i < 200'000; ++i)
        body += "Key" + std::to_string(i) + "=x\n";
    RawServer server(always(answerText("200 OK", body)));
    HttpCaller caller;
    EXPECT_EQ(caller.get(server.url()).body, body);
    EXPECT_EQ(caller.get(server.url()).body, body);
}

/// The most room that was taken to receive a body of a MiB under this limit.
std::size_t roomUnderLimit(std::size_t limit) {
    const std::string body(std::size_t{1} << 20U, 'x');
    const RawServer server(always(answerText("200 OK", body)));
    HttpCaller caller;
    koine::setBodyLimit(limit);
    const koine::test::MemoryGauge gauge;
    const HttpReply reply = caller.get(server.url());
    const std::size_t room = gauge.peak();
    koine::setBodyLimit(0);
    EXPECT_EQ(reply.result, 1);
    EXPECT_TRUE(reply.body == body);
    return room;
}

TEST(HttpClient, RoomForALargeBodyIsAllThatTheLimitAllowsUnlessThatIsALot) {
    constexpr std::size_t kMostAtOnce = std::size_t{64} << 20U;
    const std::size_t atOnce = roomUnderLimit(kMostAtOnce - 1);
    const std::size_t bitByBit = roomUnderLimit(kMostAtOnce);
    if (!koine::test::memoryIsMeasured())
        return;
    EXPECT_GE(atOnce, kMostAtOnce);
    EXPECT_LT(bitByBit, kMostAtOnce / 4);
}

TEST(HttpClient, BodyLimitMayBeTheHighestNumber) {
    const std::size_t room = roomUnderLimit(std::numeric_limits<std::size_t>::max());
    EXPECT_LT(room, std::size_t{16} << 20U) << "that is no reason to take more";
}

TEST(HttpClient, RequestLooksLikeABrowsersAndNamesTheHost) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    caller.get(server.url("/a/../b?c=d"));
    const std::string request = server.requests().at(0);
    EXPECT_EQ(firstLine(request), "GET /a/../b?c=d HTTP/1.1");
    EXPECT_EQ(headerOf(request, "Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(headerOf(request, "Connection"), "");
}

struct TargetCase {
    const char* asked;
    const char* sent;
};

class HttpTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(HttpTarget, IsFitForTheWire) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    EXPECT_EQ(caller.get(server.url(GetParam().asked)).result, 1);
    EXPECT_EQ(firstLine(server.requests().at(0)), "GET " + std::string(GetParam().sent) + " HTTP/1.1");
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpTarget,
    testing::Values(TargetCase{"", "/"}, TargetCase{"?a=b", "/?a=b"},
                    TargetCase{"/x?n=My cam", "/x?n=My%20cam"},
                    TargetCase{"/x?a=1\nb=2\r\n", "/x?a=1%0Ab=2%0D%0A"}, TargetCase{"/x?n=a#b", "/x?n=a%23b"},
                    TargetCase{"#a", "/%23a"}, TargetCase{"/x?n=caf\xc3\xa9\x7f\x01", "/x?n=caf%C3%A9%7F%01"},
                    TargetCase{"/x?n=%41%zz%4", "/x?n=%41%25zz%254"},
                    TargetCase{"/x?n=%4z%4/%a", "/x?n=%254z%254/%25a"}, TargetCase{"/%s%n", "/%25s%25n"},
                    TargetCase{"/a\"<>[]{}|\\^`b", "/a\"<>[]{}|\\^`b"}, TargetCase{"//x", "//x"},
                    TargetCase{"/x HTTP/1.1\r\nX-Evil: 1", "/x%20HTTP/1.1%0D%0AX-Evil:%201"}));

TEST(HttpClient, LineOfAMillionCharactersIsSent) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    const std::string target = "/" + std::string(999'999, 'a');
    EXPECT_EQ(caller.get(server.url(target)).result, 1);
    EXPECT_EQ(firstLine(server.requests().at(0)), "GET " + target + " HTTP/1.1");
}

TEST(HttpClient, LongerLineIsRefusedAndTheNextOneWorks) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    for (const std::size_t length : {std::size_t{1'000'000}, std::size_t{1} << 20, std::size_t{10} << 20})
        EXPECT_EQ(caller.get(server.url("/" + std::string(length, 'a'))).result, -2) << length;
    EXPECT_EQ(caller.get(server.url("/" + std::string(400'000, ' '))).result, -2)
        << "escaped, it is too long";
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(caller.get(server.url()).result, 1);
}

TEST(HttpClient, UrlThatCannotBeUsedIsRefused) {
    HttpCaller caller;
    for (const char* url : {"", "Login.cgi", "ftp://127.0.0.1/", "file:///etc/passwd", "http://",
                            "http://127.0.0.1:0/", "http://127.0.0.1:70000/", "http://ca m/"}) {
        const HttpReply reply = caller.get(url);
        EXPECT_EQ(reply.result, -2) << url;
        EXPECT_FALSE(reply.hasBody);
        EXPECT_EQ(caller.client().GetStatus(), 0);
    }
}

TEST(HttpClient, NullUrlIsRefusedAndOutputsMayBeNull) {
    HttpCaller caller;
    EXPECT_EQ(caller.client().Request(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                                      nullptr, 0, 0),
              -2);
    RawServer server(always(answerText("200 OK", "x")));
    EXPECT_EQ(caller.client().Request(server.url().c_str(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      nullptr, nullptr, 0, 0),
              1);
}

TEST(HttpClient, NobodyListeningCannotBeConnected) {
    std::string url;
    {
        RawServer gone(always(""));
        url = gone.url();
    }
    HttpCaller caller;
    EXPECT_EQ(caller.get(url).result, -3);
    EXPECT_EQ(caller.client().GetStatus(), 0);
}

TEST(HttpClient, NameThatCannotExistCannotBeConnected) {
    // A label may have 63 characters, so this is known without asking a name server.
    HttpCaller caller;
    EXPECT_EQ(caller.get("http://" + std::string(64, 'a') + ".invalid/").result, -3);
}

TEST(HttpClient, PostSendsItsContent) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    const std::string content("a=1\0b", 5);
    EXPECT_EQ(caller.post(server.url("/set"), content, "text/xml").result, 1);
    const std::string request = server.requests().at(0);
    EXPECT_EQ(firstLine(request), "POST /set HTTP/1.1");
    EXPECT_EQ(headerOf(request, "Content-Type"), "text/xml");
    EXPECT_EQ(headerOf(request, "Content-Length"), "5");
    EXPECT_EQ(request.substr(request.size() - 5), content);
}

TEST(HttpClient, PostWithoutContentHasAnEmptyBody) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    EXPECT_EQ(caller.client().Request(server.url().c_str(), nullptr, nullptr, nullptr, 99, nullptr, nullptr,
                                      nullptr, nullptr, 2, 0),
              1);
    EXPECT_EQ(firstLine(server.requests().at(0)), "POST / HTTP/1.1");
    EXPECT_EQ(headerOf(server.requests().at(0), "Content-Length"), "0");
    EXPECT_EQ(caller.get(server.url()).result, 1);
    EXPECT_EQ(firstLine(server.requests().at(1)), "GET / HTTP/1.1");
    EXPECT_EQ(headerOf(server.requests().at(1), "Content-Length"), "");
}

TEST(HttpClient, LargePostDoesNotWaitForAContinue) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    const HttpReply reply = caller.post(server.url(), std::string(2 << 20, 'x'));
    EXPECT_EQ(reply.result, 1);
    EXPECT_EQ(headerOf(server.requests().at(0), "Expect"), "");
    EXPECT_LT(reply.took.count(), 900);
}

TEST(HttpClient, ContentWithoutThePostMethodIsRefused) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    for (const int method : {0, 1, 3, -1})
        EXPECT_EQ(caller.client().Request(server.url().c_str(), nullptr, nullptr, "abc", 3, nullptr, nullptr,
                                          nullptr, nullptr, method, 0),
                  -2);
    EXPECT_EQ(caller.client().Request(server.url().c_str(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      nullptr, nullptr, 1, 0),
              -2);
    EXPECT_EQ(server.connections(), 0);
}

TEST(HttpClient, ContentOfNoLengthIsNone) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    for (const int method : {0, 2})
        EXPECT_EQ(caller.client().Request(server.url().c_str(), nullptr, nullptr, "abc", 0, nullptr, nullptr,
                                          nullptr, nullptr, method, 0),
                  1);
    EXPECT_EQ(firstLine(server.requests().at(0)), "GET / HTTP/1.1");
    EXPECT_EQ(headerOf(server.requests().at(0), "Content-Length"), "");
    EXPECT_EQ(headerOf(server.requests().at(1), "Content-Length"), "0");
}

TEST(HttpClient, RedirectIsNotFollowed) {
    RawServer other(always(answerText("200 OK", "secret place")));
    RawServer server(always(answerText("302 Found", "", "Location: " + other.url("/x") + "\r\n")));
    HttpCaller caller;
    caller.username = "admin";
    caller.password = "secret";
    EXPECT_EQ(caller.get(server.url()).result, -6);
    EXPECT_EQ(caller.client().GetStatus(), 302);
    EXPECT_EQ(other.connections(), 0);
    EXPECT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(caller.client().GetHeader("location"), other.url("/x"));
}

TEST(HttpClient, ProxyOfTheEnvironmentIsNotUsed) {
    RawServer proxy(always(answerText("200 OK", "from the proxy")));
    RawServer server(always(answerText("200 OK", "from the device")));
    ::setenv("http_proxy", proxy.url().c_str(), 1);
    HttpCaller caller;
    EXPECT_EQ(caller.get(server.url()).body, "from the device");
    ::unsetenv("http_proxy");
    EXPECT_EQ(proxy.connections(), 0);
}

TEST(HttpClient, UidNeverGoesOnTheWire) {
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    caller.get(server.url());
    caller.client().SetUid(4711);
    caller.get(server.url());
    EXPECT_EQ(server.requests().at(0), server.requests().at(1));
}

struct TraceLines {
    TraceLines() {
        koine::traceToCallback(
            [](const char* line, void* self) {
                static_cast<TraceLines*>(self)->text += std::string(line) + "\n";
            },
            this);
    }
    ~TraceLines() { koine::traceToNowhere(); }
    std::string text;
};

TEST(HttpClient, FailureIsTracedWithItsReasonAndWithoutThePassword) {
    HttpCaller caller;
    caller.username = "admin";
    caller.password = "s3cret";
    caller.client().SetUid(4711);
    TraceLines trace;
    EXPECT_EQ(caller.get("http://admin:s3cret@127.0.0.1:70000/").result, -2);
    EXPECT_NE(trace.text.find("uid=4711, err-2, URL: port outside 1 to 65535"), std::string::npos)
        << trace.text;
    RawServer broken(always("garbage"));
    EXPECT_EQ(caller.get(broken.url()).result, -5);
    EXPECT_NE(trace.text.find("uid=4711, err-5, "), std::string::npos) << trace.text;
    EXPECT_EQ(trace.text.find("s3cret"), std::string::npos) << trace.text;
}

TEST(HttpClient, RefusalsAndSuccessAreNotTracedAsFailures) {
    RawServer refusing(
        always(answerText("401 x", "x", "WWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\n")));
    RawServer server(always(answerText("200 OK", "x")));
    HttpCaller caller;
    caller.username = "admin";
    TraceLines trace;
    EXPECT_EQ(caller.get(refusing.url()).result, -1);
    EXPECT_EQ(caller.get(refusing.url()).result, -1);
    EXPECT_EQ(caller.get(server.url()).result, 1);
    EXPECT_EQ(trace.text, "");
}

TEST(HttpClient, SlotsStandInTheirOrder) {
    // What a maker's own library would call: slot 0 to 7 of the virtual table, found by position alone.
    RawServer server(always(answerText("200 OK", "0\nOK\n", "X-Slot: four\r\n")));
    IHttpClient* client = CreateIHttpClient();
    ASSERT_NE(client, nullptr);
    void** table = *reinterpret_cast<void***>(client);
    using RequestSlot = int (*)(IHttpClient*, const char*, const char*, const char*, const void*,
                                unsigned int, const char*, const char*, char**, unsigned int*, int, int);
    using NumberSlot = void (*)(IHttpClient*, unsigned int);
    using PlainSlot = void (*)(IHttpClient*);
    char* body = nullptr;
    unsigned int length = 0;
    reinterpret_cast<NumberSlot>(table[2])(client, 5000);
    reinterpret_cast<NumberSlot>(table[7])(client, 1);
    EXPECT_EQ(reinterpret_cast<RequestSlot>(table[1])(client, server.url().c_str(), nullptr, nullptr, nullptr,
                                                      0, nullptr, nullptr, &body, &length, 0, 0),
              1);
    EXPECT_EQ(length, 5U);
    EXPECT_EQ(reinterpret_cast<int (*)(IHttpClient*)>(table[3])(client), 200);
    EXPECT_STREQ(reinterpret_cast<const char* (*)(IHttpClient*, const char*)>(table[4])(client, "x-slot"),
                 "four");
    reinterpret_cast<PlainSlot>(table[5])(client);
    reinterpret_cast<PlainSlot>(table[6])(client);
    reinterpret_cast<PlainSlot>(table[0])(client);
}

} // namespace
