// The beginning and the end of every request line: the lock, the copy, what the first line teaches, the
// answer.

#include "death_test_style.h"
#include "dispatch_bench.h"

namespace koine::test {
namespace {

class Dispatch : public DispatchBench {
protected:
    Reply askWith(std::string line, const char* username, const char* password) {
        std::string user = username;
        std::string secret = password;
        Answer answer;
        const int result =
            request.requestHttpStr(kUser, line.data(), user.data(), secret.data(), answer.out());
        return {result, answer.text()};
    }
};

TEST_F(Dispatch, HoldsTheLockFromTheFirstStepToTheLast) {
    request.ask("Other.cgi");
    const Lines all = platform().transcript();
    ASSERT_GE(all.size(), 3U);
    EXPECT_EQ(all[1], "lock"); // all[0] is the call
    EXPECT_EQ(all.back(), "unlock");
    EXPECT_EQ(platform().countOf("lock"), 1);
    EXPECT_EQ(platform().countOf("unlock"), 1);
    EXPECT_EQ(platform().eventOf("trace #3627").lockDepth, 1);
    EXPECT_EQ(platform().eventOf("requestCgi(").lockDepth, 1);
}

TEST_F(Dispatch, ReleasesTheLockOnEveryFailingPath) {
    const Lines lines = {"Other.cgi", "Login.cgi", "Stream.cgi?action=set", "Config.cgi?action=set",
                         "Stream.cgi?action=get"};
    for (const std::string& line : lines) {
        request.steps.recoveryUrl = [](auto...) { return -9; };
        EXPECT_NE(request.ask(line).result, 1) << line;
        EXPECT_EQ(platform().lockDepth(), 0) << line;
    }
}

TEST_F(Dispatch, LogsTheObjectAndTheLineOnEntry) {
    EXPECT_EQ(request.ask("Other.cgi?%d%s%n").result, 1);
    EXPECT_TRUE(tracesAre({entered("Other.cgi?%d%s%n")}));
    EXPECT_EQ(platform().traces().front().format,
              "#%d BaseRequest::requestHttpStr: 0, uid=%d:%d, this=%#x, pchUrl=%s. \n");
    EXPECT_EQ(platform().traces().front().line, 3627);
}

TEST_F(Dispatch, CreatesTheStreamClientOfANewUserBeforeItLogs) {
    EXPECT_EQ(request.ask("Other.cgi", 41).result, 1);
    EXPECT_TRUE(tracesAre({"######* StreamIDCenter::get_streamid_client, uid=41, new StreamIDClient. \n",
                           "#3627 BaseRequest::requestHttpStr: 0, uid=41:3, this=" + shortAddress(&request) +
                               ", pchUrl=Other.cgi. \n"}));
}

TEST_F(Dispatch, HoldsACountedReferenceToTheStreamClientWhileItRuns) {
    const long before = setup.use_count();
    long during = 0;
    request.steps.requestCgi = [&](unsigned int, char*, char**, auto, auto) {
        during = setup.use_count();
        return 1;
    };
    request.ask("Other.cgi");
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(setup.use_count(), before);
    request.steps.requestCgi = [](auto...) { return -5; };
    request.ask("Other.cgi");
    EXPECT_EQ(setup.use_count(), before);
}

TEST_F(Dispatch, RunsOutOfMemoryCopyingTheLine) {
    std::string line = "Other.cgi";
    Answer answer;
    FailAllocations fail(1, FailAllocations::Then::recover, FailAllocations::Which::texts);
    const int result = request.requestHttpStr(kUser, line.data(), nullptr, nullptr, answer.out());
    EXPECT_TRUE(fail.stop());
    EXPECT_EQ((Reply{result, answer.text()}), (Reply{-8, kUnknownParameter}));
    EXPECT_TRUE(tracesAre(
        {entered("Other.cgi"), "???#3632 BaseRequest.requestHttpStr: uid=7:3, pchUrl=Other.cgi, err-8. \n"}));
    EXPECT_TRUE(stepsTaken().empty());
}

// ---- What the first line teaches

TEST_F(Dispatch, LearnsAddressAndPortFromTheFirstLine) {
    TestRequest fresh;
    fresh.steps = request.steps;
    EXPECT_EQ(fresh.ask("http://user:word@dome:8080/Other.cgi").result, 1);
    EXPECT_EQ(fresh.server_address_2(), "dome");
    EXPECT_EQ(fresh.server_port(), 8080U);
}

TEST_F(Dispatch, LearnsTheSchemesPortAndAnIpv6Address) {
    TestRequest fresh;
    fresh.steps = request.steps;
    EXPECT_EQ(fresh.ask("https://[fe80::1]/Other.cgi").result, 1);
    EXPECT_EQ(fresh.server_address_2(), "fe80::1");
    EXPECT_EQ(fresh.server_port(), 443U);
}

TEST_F(Dispatch, StoresTheAddressAndThenThePortThroughTheirSetters) {
    struct Watched : TestRequest {
        void set_server_address(const char* address) override {
            platform().note("address " + std::string(address));
            TestRequest::set_server_address(address);
        }
        void set_server_port(unsigned int port) override {
            platform().note("port " + std::to_string(port));
            TestRequest::set_server_port(port);
        }
    };
    Watched fresh;
    fresh.steps = request.steps;
    platform().forget();
    EXPECT_EQ(fresh.ask("http://dome:8080/Other.cgi").result, 1);
    const Lines taken = stepsTaken();
    ASSERT_GE(taken.size(), 2U);
    EXPECT_EQ(taken[0], "address dome");
    EXPECT_EQ(taken[1], "port 8080");
}

TEST_F(Dispatch, AsksTheObjectForItsAddressAndCredentials) {
    struct Knows : TestRequest {
        std::string server_address_2() override { return "known"; }
        std::string get_username() override { return "known"; }
        std::string get_password() override { return "known"; }
        void set_server_address(const char*) override { ADD_FAILURE(); }
        void set_username(const char*) override { ADD_FAILURE(); }
        void set_password(const char*) override { ADD_FAILURE(); }
    };
    Knows knows;
    knows.steps = request.steps;
    EXPECT_EQ(knows.ask("no url").result, 1);
}

TEST_F(Dispatch, StoresCredentialsThroughTheirSetters) {
    struct Watched : TestRequest {
        void set_username(const char* name) override { seen.push_back(name); }
        void set_password(const char* word) override { seen.push_back(word); }
        Lines seen;
    };
    Watched fresh;
    fresh.steps = request.steps;
    fresh.set_server_address("camera");
    std::string line = "Other.cgi";
    std::string user = "guest";
    std::string word = "word";
    EXPECT_EQ(fresh.requestHttpStr(kUser, line.data(), user.data(), word.data(), nullptr), 1);
    EXPECT_EQ(fresh.seen, (Lines{"guest", "word"}));
}

TEST_F(Dispatch, NeverReplacesAKnownAddress) {
    request.set_server_port(81);
    EXPECT_EQ(request.ask("http://elsewhere:9000/Other.cgi").result, 1);
    EXPECT_EQ(request.server_address_2(), "camera");
    EXPECT_EQ(request.server_port(), 81U);
}

TEST_F(Dispatch, DoesNotParseALineWhenTheAddressIsKnown) {
    EXPECT_EQ(request.ask("no url at all"), (Reply{1, kDeviceText}));
}

TEST_F(Dispatch, RefusesAFirstLineThatIsNoUrl) {
    TestRequest fresh;
    fresh.set_strm_setting_channel(3);
    fresh.client();
    platform().forget();
    std::string line = "Other.cgi";
    std::string user = "u";
    Answer answer;
    EXPECT_EQ(fresh.requestHttpStr(kUser, line.data(), user.data(), user.data(), answer.out()), -2);
    EXPECT_EQ(answer.text(), kUnknownParameter);
    EXPECT_EQ(traces().back(),
              "???#3648 BaseRequest.requestHttpStr: uid=7:3, pchUrl=Other.cgi, err-2, no scheme at 0. \n");
    EXPECT_EQ(traces().size(), 2U);
    EXPECT_EQ(fresh.server_address_2(), "");
    EXPECT_EQ(fresh.server_port(), 80U);
    EXPECT_EQ(fresh.get_username(), "");
    EXPECT_EQ(fresh.get_password(), "");
}

TEST_F(Dispatch, TakesCredentialsItDoesNotHave) {
    request.set_username("");
    request.set_password("");
    askWith("Other.cgi", "guest", "word");
    EXPECT_EQ(request.get_username(), "guest");
    EXPECT_EQ(request.get_password(), "word");
}

TEST_F(Dispatch, TakesEachCredentialByItself) {
    request.set_password("");
    askWith("Other.cgi", "guest", "word");
    EXPECT_EQ(request.get_username(), "admin");
    EXPECT_EQ(request.get_password(), "word");
    request.set_username("");
    askWith("Other.cgi", "guest", "other");
    EXPECT_EQ(request.get_username(), "guest");
    EXPECT_EQ(request.get_password(), "word");
}

TEST_F(Dispatch, NeverReplacesStoredCredentials) {
    askWith("Other.cgi", "guest", "word");
    EXPECT_EQ(request.get_username(), "admin");
    EXPECT_EQ(request.get_password(), "secret");
}

TEST(DispatchDeath, StopsTheProcessWithoutAStreamClient) {
    struct NoClients : TestRequest {
        boost::shared_ptr<StreamIDClient> none;
        boost::shared_ptr<StreamIDClient>& get_streamid_client(unsigned int) override { return none; }
    };
    dieInAProcessOfItsOwn();
    EXPECT_DEATH(
        {
            NoClients request;
            request.connect();
            request.ask("Other.cgi");
        },
        "");
}

// ---- The answer

TEST_F(Dispatch, GivesTheHostTheDevicesAnswer) {
    EXPECT_EQ(request.ask("Other.cgi"), (Reply{1, kDeviceText}));
    EXPECT_EQ(stepsTaken(),
              (Lines{"recoveryUrl(7, Other.cgi, answer)", "requestCgi(7, Other.cgi, answer, 0, 0)"}));
}

TEST_F(Dispatch, AnswersPlainlyWhenNobodyGaveAText) {
    request.steps.requestCgi = [](auto...) { return 1; };
    EXPECT_EQ(request.ask("Other.cgi"), (Reply{1, kPlainOk}));
}

TEST_F(Dispatch, FailsWhenThePlainAnswerDoesNotFitIntoMemory) {
    request.steps.requestCgi = [](auto...) { return 1; };
    std::string line = "Other.cgi";
    Answer answer;
    FailAllocations fail(2, FailAllocations::Then::recover, FailAllocations::Which::texts);
    const int result = request.BaseRequest::requestHttpStr(kUser, line.data(), nullptr, nullptr,
                                                           answer.out()); // the copy of the line comes first
    EXPECT_TRUE(fail.stop());
    EXPECT_EQ((Reply{result, answer.text()}), (Reply{-8, kUnknownParameter}));
}

TEST_F(Dispatch, NeverReadsWhatTheAnswerPointedTo) {
    std::string line = "Other.cgi";
    char unowned[] = "not from malloc";
    char* answer = unowned;
    EXPECT_EQ(request.requestHttpStr(kUser, line.data(), nullptr, nullptr, &answer), 1);
    EXPECT_EQ(std::string(answer), kDeviceText);
    request.freeData(answer);
    answer = unowned;
    request.steps.requestCgi = [](auto...) { return -3; };
    EXPECT_EQ(request.requestHttpStr(kUser, line.data(), nullptr, nullptr, &answer), -3);
    EXPECT_EQ(std::string(answer), kUnknownParameter);
    request.freeData(answer);
}

TEST_F(Dispatch, OnlyResultMinusOneIsAnAuthenticationError) {
    for (const int result : {0, -1, -2, -3, -8, -14, -35, 2, 200}) {
        request.steps.requestCgi = [result](auto...) { return result; };
        EXPECT_EQ(request.ask("Other.cgi"),
                  (Reply{result, result == -1 ? kRefusedCredentials : kUnknownParameter}));
    }
}

TEST_F(Dispatch, FreesWhatAFailingStepLeftBehind) {
    request.steps.requestCgi = [](unsigned int, char*, char** answer, auto, auto) {
        *answer = mallocedText("half an answer");
        return -5;
    };
    EXPECT_EQ(request.ask("Other.cgi"), (Reply{-5, kUnknownParameter}));
    EXPECT_EQ(request.tell("Other.cgi"), -5);
}

TEST_F(Dispatch, DoesNotChangeTheHostsLine) {
    std::string line = "Config.cgi?action=set&A=1&B=2";
    const std::string before = line;
    request.requestHttpStr(kUser, line.data(), nullptr, nullptr, nullptr);
    EXPECT_EQ(line, before);
}

} // namespace
} // namespace koine::test
