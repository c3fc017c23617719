#include "tests/platform/digest_device.h"
#include "tests/platform/http_caller.h"
#include "tests/support/raw_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using koine::test::answering;
using koine::test::answerText;
using koine::test::DigestDevice;
using koine::test::headerOf;
using koine::test::HttpCaller;
using koine::test::RawServer;

class HttpAuth : public testing::Test {
protected:
    HttpAuth() {
        caller.username = "admin";
        caller.password = "secret";
    }

    int get() { return caller.get(server.url("/Login.cgi")).result; }
    std::size_t requests() const { return server.requests().size(); }

    DigestDevice device{"admin", "secret"};
    RawServer server{answering([this](const std::string& request) { return device.answer(request); })};
    HttpCaller caller;
};

TEST_F(HttpAuth, DigestCostsOneRefusalPerNonceAndOneConnection) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 1);
    EXPECT_EQ(requests(), 6U);
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpAuth, FirstRequestCarriesNoCredentials) {
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(headerOf(server.requests().at(0), "Authorization"), "");
    EXPECT_EQ(headerOf(server.requests().at(1), "Authorization").rfind("Digest username=\"admin\"", 0), 0U);
}

TEST_F(HttpAuth, NonceOutlastsTheConnection) {
    RawServer closing([this](koine::test::RawConnection& connection) {
        std::string answer = device.answer(connection.readRequest());
        connection.send(answer.insert(answer.find("Content-Length"), "Connection: close\r\n"));
    });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(caller.get(closing.url()).result, 1);
    EXPECT_EQ(device.refusals(), 1);
    EXPECT_EQ(closing.connections(), 5);
}

TEST_F(HttpAuth, DigestWorksWithSha256) {
    device.algorithm = "SHA-256";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 1);
}

TEST_F(HttpAuth, StaleNonceCostsOneRefusal) {
    EXPECT_EQ(get(), 1);
    device.expire();
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 2);
    EXPECT_EQ(requests(), 5U);
}

TEST_F(HttpAuth, NonceThatExpiresSilentlyCostsOneRefusalToo) {
    device.saysStale = false;
    EXPECT_EQ(get(), 1);
    device.expire();
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 2);
    EXPECT_EQ(requests(), 5U);
}

TEST_F(HttpAuth, NonceThatExpiresSilentlyAgainAndAgainIsAlwaysReplaced) {
    device.saysStale = false;
    EXPECT_EQ(get(), 1);
    for (int i = 0; i < 6; ++i) {
        device.expire();
        EXPECT_EQ(get(), 1);
        EXPECT_EQ(get(), 1);
    }
    // libcurl passes over every second of these challenges.
    EXPECT_LE(device.refusals(), 1 + 6 * 2);
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpAuth, NonceThatExpiresAfterEveryRequestCostsOneRefusalEach) {
    EXPECT_EQ(get(), 1);
    for (int i = 0; i < 6; ++i) {
        device.expire();
        EXPECT_EQ(get(), 1);
    }
    EXPECT_EQ(device.refusals(), 7);
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpAuth, DeviceMayChangeItsSchemeAtAnyMoment) {
    // Every kind of device after every other one, nonces expiring with and without a word.
    for (const bool stale : {true, false})
        for (int round = 0; round < 12; ++round) {
            device.saysStale = stale;
            device.offersDigest = round % 3 != 1;
            device.offersBasic = round % 3 != 0;
            if (round % 2 == 0)
                device.expire();
            const std::size_t before = requests();
            EXPECT_EQ(get(), 1) << round;
            EXPECT_LE(requests() - before, 3U) << round;
            const int refusals = device.refusals();
            EXPECT_EQ(get(), 1) << round;
            EXPECT_EQ(device.refusals(), refusals) << round;
        }
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpAuth, DigestIsPreferredToBasic) {
    device.offersBasic = true;
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(get(), 1);
    for (const std::string& request : server.requests())
        EXPECT_NE(headerOf(request, "Authorization").rfind("Basic", 0), 0U);
    EXPECT_EQ(device.refusals(), 1);
}

TEST_F(HttpAuth, BasicCostsOneRefusalForEver) {
    device.offersDigest = false;
    device.offersBasic = true;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 1);
    EXPECT_EQ(requests(), 5U);
    EXPECT_EQ(headerOf(server.requests().at(0), "Authorization"), "") << "nobody asked for the password yet";
}

TEST_F(HttpAuth, DeviceMayChangeFromDigestToBasicAndBack) {
    EXPECT_EQ(get(), 1);
    device.offersDigest = false;
    device.offersBasic = true;
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 2);
    device.offersDigest = true;
    device.offersBasic = false;
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 3);
}

TEST_F(HttpAuth, WrongPasswordIsRefusedAfterABoundedNumberOfTries) {
    caller.password = "wrong";
    EXPECT_EQ(get(), -1);
    EXPECT_EQ(requests(), 2U);
    for (int i = 0; i < 5; ++i) {
        const std::size_t before = requests();
        EXPECT_EQ(get(), -1);
        EXPECT_LE(requests() - before, 3U);
    }
}

TEST_F(HttpAuth, WrongPasswordForBasicIsNotTriedTwice) {
    device.offersDigest = false;
    device.offersBasic = true;
    caller.password = "wrong";
    EXPECT_EQ(get(), -1);
    EXPECT_EQ(requests(), 2U);
    EXPECT_EQ(get(), -1);
    EXPECT_EQ(requests(), 3U);
}

TEST_F(HttpAuth, CredentialsMayChangeBetweenRequests) {
    caller.password = "wrong";
    EXPECT_EQ(get(), -1);
    caller.password = "secret";
    EXPECT_EQ(get(), 1);
    caller.username = "other";
    EXPECT_EQ(get(), -1);
    caller.username = "admin";
    EXPECT_EQ(get(), 1);
    const int refusals = device.refusals();
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), refusals);
}

TEST_F(HttpAuth, ChallengeThatCannotBeReadIsARefusal) {
    std::string challenge;
    bool asks = true;
    RawServer odd(answering([&](const std::string& request) {
        return !asks ? answerText("200 OK", "took " + request.substr(request.find("\r\n\r\n") + 4))
                     : answerText("401 x", "no", "WWW-Authenticate: " + challenge + "\r\n");
    }));
    for (const char* each :
         {"Digest", "Digest realm=\"cam\"", "Digest nonce=\"\"", "Digest qop=\"\xff", "Digest ,,,==,",
          "Digest realm=\"r\", nonce=\"n\", algorithm=unknown", "Unknown", "", "Basic", "basic x"}) {
        challenge = each;
        const std::size_t before = odd.requests().size();
        EXPECT_EQ(caller.get(odd.url()).result, -1) << each;
        EXPECT_LE(odd.requests().size() - before, 3U) << each;
    }
    // And when the device stops asking, all is well, also for a request with content.
    challenge = "Digest realm=\"cam\"";
    EXPECT_EQ(caller.get(odd.url()).result, -1);
    asks = false;
    EXPECT_EQ(caller.post(odd.url(), "a=1").body, "took a=1");
    EXPECT_EQ(caller.get(odd.url()).body, "took ");
}

TEST_F(HttpAuth, PasswordOfTenMegabytesIsRefusedAndTheNextRequestWorks) {
    caller.password.assign(10 << 20, 'x');
    EXPECT_EQ(get(), -2);
    caller.password = "secret";
    EXPECT_EQ(get(), 1);
}

TEST_F(HttpAuth, EmptyUsernameMeansNoCredentials) {
    caller.username.clear();
    EXPECT_EQ(get(), -1);
    EXPECT_EQ(requests(), 1U);
    EXPECT_EQ(caller.client().GetStatus(), 401);
    caller.username = "admin";
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 1) << "the first challenge was enough";
    caller.username.clear();
    EXPECT_EQ(get(), -1);
    EXPECT_EQ(headerOf(server.requests().back(), "Authorization"), "");
}

TEST_F(HttpAuth, NullCredentialsAreEmptyOnes) {
    char* body = nullptr;
    unsigned int length = 0;
    EXPECT_EQ(caller.client().Request(server.url().c_str(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      &body, &length, 0, 0),
              -1);
    EXPECT_EQ(requests(), 1U);
}

TEST_F(HttpAuth, RefusalWithoutAChallengeIsFinal) {
    device.challenges = false;
    EXPECT_EQ(get(), -1);
    EXPECT_EQ(requests(), 1U);
}

TEST_F(HttpAuth, RefusalWithoutAChallengeIsAnsweredWithAnEarlierNonceOnce) {
    EXPECT_EQ(get(), 1);
    device.offersDigest = false;
    device.offersBasic = true;
    EXPECT_EQ(get(), 1);
    // Back to the first scheme without a word: the nonce of that time is all there is to go by.
    device.offersDigest = true;
    device.offersBasic = false;
    device.challenges = false;
    std::size_t before = requests();
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(requests() - before, 2U);
    device.expire();
    before = requests();
    EXPECT_EQ(get(), -1);
    EXPECT_EQ(requests() - before, 1U) << "the nonce was tried";
}

TEST_F(HttpAuth, StormOfRefusalsEndsAndTheHealedDeviceAnswers) {
    device.storm = true;
    for (int i = 0; i < 5; ++i) {
        const std::size_t before = requests();
        EXPECT_EQ(get(), -1);
        EXPECT_LE(requests() - before, 3U);
    }
    device.storm = false;
    EXPECT_EQ(get(), 1);
}

TEST_F(HttpAuth, StormAfterSuccessEndsAndTheHealedDeviceAnswers) {
    EXPECT_EQ(get(), 1);
    device.storm = true;
    const std::size_t before = requests();
    EXPECT_EQ(get(), -1);
    EXPECT_LE(requests() - before, 3U);
    device.challenges = false;
    EXPECT_EQ(get(), -1);
    device.challenges = true;
    device.storm = false;
    EXPECT_EQ(get(), 1);
}

TEST_F(HttpAuth, DeviceThatCallsEveryNonceStaleCannotHoldARequest) {
    device.alwaysStale = true;
    for (int i = 0; i < 5; ++i) {
        const std::size_t before = requests();
        EXPECT_EQ(get(), -1);
        EXPECT_LE(requests() - before, 3U);
    }
    device.alwaysStale = false;
    EXPECT_EQ(get(), 1);
}

TEST_F(HttpAuth, ContentIsSentAgainAfterTheChallenge) {
    EXPECT_EQ(caller.post(server.url("/set"), "a=1").result, 1);
    device.expire();
    EXPECT_EQ(caller.post(server.url("/set"), "b=2").result, 1);
    const std::vector<std::string> sent = server.requests();
    ASSERT_EQ(sent.size(), 4U);
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].substr(sent[i].find("\r\n\r\n") + 4), i < 2 ? "a=1" : "b=2");
}

TEST_F(HttpAuth, ContentGoesOnceToADeviceThatAsksForNothing) {
    RawServer open(answering([](const std::string&) { return answerText("200 OK", "0\nOK\n"); }));
    EXPECT_EQ(caller.post(open.url("/set"), "a=1").result, 1);
    EXPECT_EQ(caller.post(open.url("/set"), "b=2").result, 1);
    EXPECT_EQ(open.requests().size(), 2U);
}

TEST_F(HttpAuth, FreshConnectionKeepsTheNonce) {
    EXPECT_EQ(get(), 1);
    caller.connection = 1;
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 1);
    caller.client().Close();
    caller.connection = 0;
    EXPECT_EQ(get(), 1);
    EXPECT_EQ(device.refusals(), 1);
}

TEST_F(HttpAuth, AnotherDeviceGetsNothingThatTheFirstOneTaught) {
    device.offersDigest = false;
    device.offersBasic = true;
    EXPECT_EQ(get(), 1);
    RawServer other(answering([](const std::string&) { return answerText("200 OK", "0\nOK\n"); }));
    EXPECT_EQ(caller.get(other.url()).result, 1);
    EXPECT_EQ(headerOf(other.requests().at(0), "Authorization"), "");
    EXPECT_EQ(get(), 1);
}

TEST_F(HttpAuth, AnotherDigestDeviceIsAnsweredAtItsFirstChallenge) {
    EXPECT_EQ(get(), 1);
    DigestDevice second("admin", "secret");
    second.expire();
    second.expire();
    second.saysStale = false;
    RawServer other(answering([&](const std::string& request) { return second.answer(request); }));
    EXPECT_EQ(caller.get(other.url()).result, 1);
    EXPECT_EQ(second.refusals(), 1);
}

TEST_F(HttpAuth, CredentialsInTheUrlAreNotSent) {
    caller.username.clear();
    const std::string url = "http://admin:secret@127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(caller.get(url).result, -1);
    for (const std::string& request : server.requests())
        EXPECT_EQ(headerOf(request, "Authorization"), "");
}

TEST_F(HttpAuth, ForbiddenIsARefusalAndNotRepeated) {
    RawServer forbidding(answering([](const std::string&) { return answerText("403 Forbidden", "no"); }));
    EXPECT_EQ(caller.get(forbidding.url()).result, -1);
    EXPECT_EQ(forbidding.requests().size(), 1U);
    EXPECT_EQ(caller.client().GetStatus(), 403);
}

} // namespace
