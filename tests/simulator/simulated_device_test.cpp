#include "simulator/simulated_device.h"

#include "curl_client.h"
#include "raw_client.h"
#include "test_device.h"
#include "tests/support/certificate.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace koine::test {
namespace {

using sim::FaultKind;
using sim::SimulatedDevice;
using Clock = std::chrono::steady_clock;

/// Entries of a folder of /proc/self.
std::size_t own(const char* folder) {
    DIR* directory = ::opendir(folder);
    std::size_t entries = 0;
    while (directory != nullptr && ::readdir(directory) != nullptr)
        ++entries;
    if (directory != nullptr)
        ::closedir(directory);
    return entries;
}

TEST(SimulatedDevice, CountsWhatItIsAsked) {
    SimulatedDevice device(optionsFor("dome"));
    RawClient client(device.port());
    client.get(kLine);
    client.get("/Config.cgi?action=get&category=Video.*");
    client.get("/Config.cgi?action=get&category=Camera.*");
    getOnce(device.port(), "/Nothing.cgi");
    const sim::Counters counters = device.counters();
    EXPECT_EQ(counters.connections, 2U);
    EXPECT_EQ(counters.requests, 4U);
    EXPECT_EQ(counters.unauthorized, 0U);
    const std::map<std::string, std::uint64_t, std::less<>> perPath = {
        {"Config.cgi", 2}, {"Login.cgi", 1}, {"Nothing.cgi", 1}};
    EXPECT_EQ(counters.perPath, perPath);
    device.resetCounters();
    EXPECT_EQ(device.counters().requests, 0U);
    EXPECT_TRUE(device.counters().perPath.empty());
    EXPECT_TRUE(device.requests().empty());
}

TEST(SimulatedDevice, LogsRequestsInTheirOrder) {
    SimulatedDevice device(optionsFor("dome", sim::AuthKind::basic));
    RawClient client(device.port());
    client.get(kLine);
    client.get("/Config.cgi?action=set&x=%20", "Authorization: Basic YWRtaW46b3BlbjpzZXNhbWU=\r\n");
    getOnce(device.port(), "/a");
    const std::vector<std::string> expected = {"401 Login.cgi", "200 Config.cgi?action=set&x=%20", "401 a"};
    EXPECT_EQ(device.requestLog(), expected);
    EXPECT_EQ(device.requests()[1].connection, 1U);
    EXPECT_EQ(device.requests()[2].connection, 2U);
    EXPECT_EQ(device.requests()[2].method, "GET");
}

TEST(SimulatedDevice, KeepsConnectionsAliveAndAnswersPipelinedRequests) {
    SimulatedDevice device(optionsFor("dome"));
    RawClient client(device.port());
    client.send("GET /PTZ.cgi HTTP/1.1\r\n\r\nGET /Serial.cgi HTTP/1.1\r\n\r\nGET /none HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.receive().body, "0\nOK\n");
    EXPECT_EQ(client.receive().body, "0\nOK\n");
    EXPECT_EQ(client.receive().status(), 404);
}

TEST(SimulatedDevice, ClosesWhenTheClientWantsIt) {
    SimulatedDevice device(optionsFor("dome"));
    RawClient modern(device.port());
    EXPECT_EQ(modern.get(kLine, "Connection: close\r\n").header("Connection"), "close");
    EXPECT_EQ(modern.receive().end, End::closed);
    RawClient old(device.port());
    old.send("GET /Login.cgi HTTP/1.0\r\n\r\n");
    EXPECT_EQ(old.receive().status(), 200);
    EXPECT_EQ(old.receive().end, End::closed);
}

TEST(SimulatedDevice, SetsItsCookieAndCountsItsReturn) {
    sim::Options options = optionsFor("minimal");
    options.cookie = "session=4711";
    const SimulatedDevice device(options);
    CurlClient client;
    for (int i = 0; i < 3; ++i)
        client.get(device.url() + kLine);
    EXPECT_EQ(device.counters().cookiesReturned, 2U);
    EXPECT_EQ(getOnce(device.port(), kLine).header("Set-Cookie"), "session=4711; Path=/");
    EXPECT_EQ(getOnce(device.port(), kLine, "Cookie: a=b; session=4711\r\n").header("Set-Cookie"), "");
}

TEST(SimulatedDevice, SpeaksTls) {
    const Certificate certificate;
    sim::Options options = optionsFor("minimal", sim::AuthKind::digestMd5);
    options.https = true;
    options.certificateFile = certificate.certificateFile();
    options.privateKeyFile = certificate.keyFile();
    SimulatedDevice device(options);
    EXPECT_EQ(device.url().substr(0, 8), "https://");
    CurlClient client;
    client.setCredentials(CURLAUTH_DIGEST, "admin", "open:sesame");
    EXPECT_EQ(client.get(device.url() + kLine).code, CURLE_PEER_FAILED_VERIFICATION);
    client.trust(certificate.certificateFile());
    EXPECT_EQ(client.get(device.url() + kLine).status, 200);
    device.setFault(FaultKind::close);
    EXPECT_EQ(client.get(device.url() + kLine).code, CURLE_OK);
    device.setFault({FaultKind::resetWithinBody, 10});
    EXPECT_NE(client.get(device.url() + kLine).code, CURLE_OK);
    device.clearFaults();
    EXPECT_EQ(client.get(device.url() + kLine).status, 200);
    RawClient plain(device.port());
    EXPECT_NE(plain.get(kLine).status(), 200) << "nothing without TLS";
}

TEST(SimulatedDevice, SaysWhichCertificateItCannotUse) {
    sim::Options options = optionsFor("minimal");
    options.https = true;
    options.certificateFile = "/nowhere/certificate.pem";
    try {
        const SimulatedDevice device(options);
        FAIL() << "it started";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("/nowhere/certificate.pem"), std::string::npos);
    }
}

TEST(SimulatedDevice, SaysWhyItCannotListen) {
    const SimulatedDevice first(optionsFor("minimal"));
    sim::Options options = optionsFor("minimal");
    options.port = first.port();
    try {
        const SimulatedDevice second(options);
        FAIL() << "both listen";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("port " + std::to_string(first.port())),
                  std::string::npos);
    }
    options.address = "localhost";
    EXPECT_THROW(SimulatedDevice{options}, std::runtime_error);
}

TEST(SimulatedDevice, StopsAtOnceWhateverIsUnderWay) {
    for (const char* fault :
         {"hang", "delay=60000", "drip=60000", "endless-body", "endless-chunks", "refuse"}) {
        SimulatedDevice device(optionsFor("minimal"));
        RawClient open(device.port());
        RawClient busy(device.port());
        device.setFault(sim::parseFault(fault));
        busy.send("GET /Login.cgi HTTP/1.1\r\n\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto begin = Clock::now();
        device.stop();
        EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(500)) << fault;
        EXPECT_FALSE(RawClient(device.port()).isConnected());
        EXPECT_NE(open.receive().end, End::timeLimit) << fault;
        EXPECT_EQ(device.value("Media.Profiles.Count"), "2") << "it can still be looked at";
        device.setFault(FaultKind::refuse);
        device.clearFaults();
        device.stop();
    }
}

TEST(SimulatedDevice, SixtyFourOfThemRunAndLeaveNothingBehind) {
    const std::size_t threads = own("/proc/self/task");
    const std::size_t descriptors = own("/proc/self/fd");
    {
        std::vector<std::unique_ptr<SimulatedDevice>> devices;
        for (int i = 0; i < 64; ++i)
            devices.push_back(std::make_unique<SimulatedDevice>(optionsFor(i % 2 == 0 ? "dome" : "minimal")));
        for (const auto& device : devices)
            EXPECT_EQ(getOnce(device->port(), kLine).status(), 200);
    }
    EXPECT_EQ(own("/proc/self/task"), threads);
    EXPECT_EQ(own("/proc/self/fd"), descriptors);
}

TEST(SimulatedDevice, ManyThreadsMayUseOne) {
    SimulatedDevice device(optionsFor("minimal"));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&device, i] {
            RawClient client(device.port());
            for (int n = 0; n < 25; ++n) {
                EXPECT_EQ(client.get("/Config.cgi?action=set&Video.I0.Hue=" + std::to_string(i)).body,
                          "0\nOK\n");
                device.setFault(sim::parseFault("delay=0"));
                device.clearFault(FaultKind::delay);
                EXPECT_FALSE(device.value("Video.I0.Hue").empty());
                EXPECT_LE(device.requests().size(), 100U);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(device.counters().requests, 100U);
    EXPECT_EQ(device.counters().connections, 4U);
}

} // namespace
} // namespace koine::test
