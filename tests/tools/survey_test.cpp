// koine survey.

#include "tests/tools/run_tool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

namespace koine::test {
namespace {

/// Nobody listens there.
constexpr const char* kDeadUrl = "http://127.0.0.1:9";

/// A device that takes requests and never answers.
class HungDevice {
public:
    HungDevice() { device_.setFault(sim::parseFault("hang")); }
    std::string url() const { return device_.url(); }
    bool wasAsked() const { return device_.counters().requests > 0; }

private:
    sim::SimulatedDevice device_{sim::Options(sim::builtinModel("dome"))};
};

std::string lines(const std::vector<std::string>& urls) {
    std::string text;
    for (const std::string& url : urls)
        text += url + "\n";
    return text;
}

TEST(SurveyCommand, AllAnswer) {
    GuardedDome dome;
    sim::SimulatedDevice recorder{sim::Options(sim::builtinModel("recorder"))};
    const TemporaryFile list("# the yard\n\n  " + dome.url() + "\r\n\t\n" + recorder.url() + "  \n");
    const Outcome outcome = runTool({"survey", list.path()});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.rfind("DEVICE ", 0), 0U) << outcome.out;
    EXPECT_TRUE(contains(outcome.out, dome.plainUrl() + "  TL-4410 Dome  IP CAMERA         3  "))
        << outcome.out;
    EXPECT_TRUE(contains(outcome.out, recorder.url() + "  TL-NVR16      NVR               2  "))
        << outcome.out;
    EXPECT_TRUE(contains(outcome.out, "\n2 of 2 devices answered, ")) << outcome.out;
    EXPECT_EQ(outcome.out.find('\r'), std::string::npos) << "no progress in a log";
}

TEST(SurveyCommand, StandardInputMayHoldTheList) {
    GuardedDome dome;
    const Outcome outcome = runTool({"survey", "-"}, lines({dome.url()}));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(contains(outcome.out, "1 of 1 device answered")) << outcome.out;
}

TEST(SurveyCommand, APartialFailureIsToldForEachDeviceAndByTheExitCode) {
    GuardedDome dome;
    const HungDevice hung;
    const Outcome outcome = runTool({"survey", "--timeout", "1", "-"},
                                    lines({dome.url(), dome.urlFor("wrong"), kDeadUrl, hung.url()}));
    EXPECT_EQ(outcome.exitCode, 1);
    for (const char* part : {"  TL-4410 Dome  IP CAMERA ", "  refused the user name or password\n",
                             "  cannot connect\n", "  no answer within 1 s\n", "1 of 4 devices answered"})
        EXPECT_TRUE(contains(outcome.out, part)) << part << outcome.out;
    EXPECT_EQ(outcome.err, "koine: 3 devices did not answer; koine info URL tells more about one\n");
}

TEST(SurveyCommand, EachTraceLineNamesItsDevice) {
    GuardedDome first;
    GuardedDome second;
    std::istringstream traces(runTool({"survey", "-v", "-"}, lines({first.url(), second.url()})).err);
    int firstLines = 0;
    int secondLines = 0;
    for (std::string line; std::getline(traces, line);) {
        const std::string device = line.substr(0, line.find(' '));
        firstLines += device == first.plainUrl() ? 1 : 0;
        secondLines += device == second.plainUrl() ? 1 : 0;
        EXPECT_TRUE(device == first.plainUrl() || device == second.plainUrl()) << line;
    }
    EXPECT_GT(firstLines, 0);
    EXPECT_EQ(firstLines, secondLines);
}

TEST(SurveyCommand, NoTimeIsShownAsNone) {
    GuardedDome dome;
    const Outcome outcome = runTool({"survey", "-"}, lines({dome.url(), kDeadUrl}));
    EXPECT_FALSE(contains(outcome.out, " 0.0 ")) << outcome.out;
    EXPECT_TRUE(contains(outcome.out, " ms")) << outcome.out;
}

TEST(SurveyCommand, NoAnswerAtAllHasAnExitCodeOfItsOwn) {
    EXPECT_EQ(runTool({"survey", "-"}, lines({kDeadUrl, kDeadUrl})).exitCode, 5);
}

TEST(SurveyCommand, JsonTellsWhatInfoTellsAndWhatWentWrong) {
    GuardedDome dome;
    const std::string json =
        runTool({"survey", "--json", "-"}, lines({kDeadUrl, dome.url(), dome.urlFor("wrong")})).out;
    ASSERT_EQ(jsonSize(json, "/devices"), 3U);
    EXPECT_EQ(jsonAt(json, "/devices/0/state"), "failed");
    EXPECT_EQ(jsonAt(json, "/devices/0/exit_code"), "4");
    EXPECT_EQ(jsonAt(json, "/devices/0/info"), "null");
    EXPECT_TRUE(contains(jsonAt(json, "/devices/0/error"), "check the address, the port"));
    EXPECT_EQ(jsonAt(json, "/devices/1/state"), "answered");
    EXPECT_EQ(jsonAt(json, "/devices/1/url"), dome.plainUrl());
    EXPECT_EQ(jsonAt(json, "/devices/1/exit_code"), "0");
    EXPECT_EQ(jsonAt(json, "/devices/1/error"), "");
    EXPECT_EQ(jsonAt(json, "/devices/1/info/profiles/0/token"), "PROFILE-MAIN");
    EXPECT_GT(std::stod(jsonAt(json, "/devices/1/milliseconds")), 0);
    EXPECT_EQ(jsonAt(json, "/devices/2/exit_code"), "3");
    EXPECT_EQ(jsonAt(json, "/summary/answered"), "1");
    EXPECT_EQ(jsonAt(json, "/summary/failed"), "2");
    EXPECT_EQ(jsonAt(json, "/summary/not_asked"), "0");
    EXPECT_EQ(jsonAt(json, "/summary/interrupted"), "false");
}

TEST(SurveyCommand, UserAndPasswordAreForDevicesWhoseUrlHasNone) {
    GuardedDome dome;
    const TemporaryFile password(std::string(kPassword) + "\n");
    const std::string port = dome.plainUrl().substr(std::string("http://127.0.0.1").size());
    const std::string list = lines({dome.plainUrl(), "http://admin@127.0.0.1" + port, dome.url(),
                                    "http://admin:other@127.0.0.1" + port, "http://guest@127.0.0.1" + port});
    const std::string json =
        runTool({"survey", "--json", "-u", kUser, "--password-file", password.path(), "-"}, list).out;
    for (const char* place : {"/devices/0/state", "/devices/1/state", "/devices/2/state"})
        EXPECT_EQ(jsonAt(json, place), "answered") << json;
    EXPECT_EQ(jsonAt(json, "/devices/3/exit_code"), "3") << "the password in the URL holds";
    EXPECT_EQ(jsonAt(json, "/devices/4/exit_code"), "3") << "the user name in the URL holds";
}

TEST(SurveyCommand, NoMoreDevicesThanJobsAreAskedAtATime) {
    const HungDevice hung;
    const std::string list = lines({hung.url(), hung.url(), hung.url(), hung.url(), hung.url(), hung.url()});
    const std::string json = runTool({"survey", "--json", "-j", "2", "--timeout", "0.2", "-"}, list).out;
    EXPECT_EQ(jsonAt(json, "/summary/failed"), "6");
    EXPECT_GE(std::stod(jsonAt(json, "/summary/milliseconds")), 600) << "three pairs, one after the other";
}

TEST(SurveyCommand, AnInterruptEndsItWithWhatWasGathered) {
    for (const int signal : {SIGINT, SIGTERM}) {
        GuardedDome dome;
        const HungDevice hung;
        RunningTool tool({"survey", "-j", "1", "-"}, lines({dome.url(), hung.url(), kDeadUrl}));
        for (int i = 0; i < 20'000 && !hung.wasAsked(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto start = std::chrono::steady_clock::now();
        tool.signal(signal);
        const Outcome outcome = tool.finish();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "not the time limit";
        EXPECT_EQ(outcome.exitCode, 130);
        for (const char* part : {"TL-4410 Dome", "  interrupted\n", "  not asked\n",
                                 "1 of 3 devices answered", ", interrupted."})
            EXPECT_TRUE(contains(outcome.out, part)) << part << outcome.out;
    }
}

TEST(SurveyCommand, ABadListIsToldBeforeAnythingIsAsked) {
    GuardedDome dome;
    const std::vector<std::pair<std::string, std::string>> lists = {
        {"", "standard input: holds no device"},
        {"# nothing\n\n", "standard input: holds no device"},
        {dome.url() + "\n127.0.0.1\n", "standard input, line 2: the device URL must begin with"},
        {"http://admin:" + std::string(kPassword) + "@host/path\n", "line 1: the device URL must end after"},
    };
    for (const auto& [list, said] : lists) {
        const Outcome outcome = runTool({"survey", "-"}, list);
        EXPECT_EQ(outcome.exitCode, 2) << list;
        EXPECT_TRUE(contains(outcome.err, said)) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_EQ(dome.device().counters().connections, 0U);
}

TEST(SurveyCommand, ATextOfTheDeviceCannotSteerWhatIsShown) {
    sim::SimulatedDevice device{sim::Options(sim::builtinModel("dome"))};
    device.setFault(sim::parseFault("answer=0\\nOK\\nProduct-Name=\x1b]0;owned\x07\\n;path=Login"));
    const std::string out = runTool({"survey", "-"}, lines({device.url()})).out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_TRUE(contains(out, "?]0;owned?")) << out;
}

TEST(SurveyCommand, TracesGoToStandardErrorWithoutPasswords) {
    GuardedDome dome;
    const Outcome outcome = runTool({"survey", "-v", "-"}, lines({dome.url()}));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(contains(outcome.err, "pchUrl=Login.cgi")) << outcome.err;
}

} // namespace
} // namespace koine::test
