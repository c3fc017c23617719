// Passwords, tokens and cookies are used and nowhere to be seen; texts with format directives are only texts;
// no request goes to a host other than the device's.

#include "tests/e2e/request_kinds.h"
#include "tests/platform/http_caller.h"
#include "tests/support/raw_server.h"

#include "default_platform/host_settings.h"
#include "devices/device_url.h"
#include "text/words.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace koine {
namespace {

using sim::AuthKind;
using test::isStated;
using test::Rig;

constexpr const char* kPassword = "can4ry-p4ss";
constexpr const char* kToken = "can4ry-t0ken";
constexpr const char* kCookie = "can4ry-c00kie";
// How a canary looks when it is dressed up: "admin:can4ry-p4ss" in base64, with every shift of its bytes.
constexpr const char* kDisguises[] = {"can4ry", "Y2FuNHJ5", "NhbjRyeS", "jYW40cnkt"};

/// Everything that is traced or written to standard error while it lives.
class Overheard {
public:
    Overheard() {
        path_ = "/tmp/koine-test-XXXXXX";
        const int file = ::mkstemp(path_.data());
        before_ = ::dup(STDERR_FILENO);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
        traceToCallback([](const char* line,
                           void* self) { static_cast<Overheard*>(self)->traces_.append(line).append("\n"); },
                        this);
    }
    ~Overheard() { stop(); }
    Overheard(const Overheard&) = delete;
    Overheard& operator=(const Overheard&) = delete;

    std::string stop() {
        if (before_ < 0)
            return {};
        traceToNowhere();
        ::dup2(before_, STDERR_FILENO);
        ::close(before_);
        before_ = -1;
        std::ostringstream written;
        written << std::ifstream(path_).rdbuf();
        ::unlink(path_.c_str());
        return traces_ + written.str();
    }

private:
    std::string path_;
    std::string traces_;
    int before_ = -1;
};

void expectNoCanary(const std::string& text) {
    for (const char* disguise : kDisguises) {
        const std::size_t at = text.find(disguise);
        EXPECT_EQ(at, std::string::npos)
            << text.substr(at < 150 ? 0 : at - 150, 300) << " shows " << disguise;
    }
}

void useCanaries(sim::Options& options) {
    options.password = kPassword;
    options.cookie = std::string("session=") + kCookie;
}

/// Lines that carry secrets themselves.
std::vector<std::string> secretLines(unsigned int port) {
    const std::string place = "127.0.0.1:" + std::to_string(port);
    const std::string password = kPassword;
    return {
        "http://admin:" + password + "@" + place + "/PTZ.cgi?stop=1",
        "http://admin:" + password + "@" + place + ":no/PTZ.cgi",
        "http://admin:" + password + "@elsewhere/PTZ.cgi",
        "PTZ.cgi?access_token=" + std::string(kToken),
        "PTZ.cgi?stop=1&token=" + std::string(kToken) + "&x=1",
        "PTZ.cgi?auth_token=" + std::string(kToken),
        "PTZ.cgi?api_key=" + std::string(kToken) + "&apikey=" + kToken,
        "PTZ.cgi?session=" + std::string(kToken) + "&sessionid=" + kToken + "&session_id=" + kToken,
        "Config.cgi?action=set&User.U1.Password=" + password,
        "Config.cgi?action=set&Notification.Email.Password=" + password +
            "&Notification.FTP.Pass=" + password,
        "Config.cgi?action=get&category=Video.*&pwd=" + password,
        "Login.cgi?username=admin&password=" + password,
        "Unknown.cgi?Cookie=" + std::string(kCookie),
        std::string(test::kStreamSetup) + "&StreamSetup.User.Password=" + password,
    };
}

/// A setting that was set is told to whoever asks for it; an error tells nothing.
std::string errorOf(const Answer& answer) { return answer.ok() ? "" : answer.text; }

class CanarySecrets : public testing::TestWithParam<std::tuple<AuthKind, const char*>> {
protected:
    ~CanarySecrets() override { setRequestTimeLimit(0); }
};

TEST_P(CanarySecrets, AreInNoTraceAndNoError) {
    const auto& [auth, fault] = GetParam();
    setRequestTimeLimit(fault == std::string_view("hang") ? 20 : 0);
    Overheard overheard;
    std::string told;
    {
        Rig rig(auth, useCanaries);
        if (*fault != '\0')
            rig.misbehave(fault);
        for (const char* password : {kPassword, "wrong-can4ry"}) {
            const auto device = rig.another(test::kUser, password);
            for (const test::RequestKind& kind : test::kRequestKinds)
                told += errorOf(ask(*device, kind));
            for (const std::string& line : secretLines(rig.peer().port()))
                told += errorOf(request(*device, 1, line));
            const auto learning = boost::make_shared<DialectRequest>(); // address and all from the line
            for (const std::string& line : secretLines(rig.peer().port()))
                told += errorOf(request(*learning, 1, line));
        }
    }
    const std::string heard = overheard.stop();
    EXPECT_TRUE(contains(heard, "requestCgi_1")) << "there was something to hear";
    expectNoCanary(heard);
    expectNoCanary(told);
}

std::string nameOfCanary(const testing::TestParamInfo<std::tuple<AuthKind, const char*>>& info) {
    std::string name = std::to_string(static_cast<int>(std::get<0>(info.param))) + "_";
    for (const char* c = std::get<1>(info.param); *c != '\0' && *c != '='; ++c)
        name += *c == '-' ? '_' : *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Every, CanarySecrets,
    testing::Combine(
        testing::Values(AuthKind::none, AuthKind::basic, AuthKind::digestMd5, AuthKind::digestSha256),
        testing::Values("", "hang", "refuse", "garbage", "status=500", "401-storm", "truncated-body",
                        "redirect=http://admin:can4ry-p4ss@127.0.0.1:1/?access_token=can4ry-t0ken")),
    nameOfCanary);

TEST(Canaries, AreNotInWhatAUrlThatCannotBeUsedIsAnsweredWith) {
    for (const char* url :
         {"htp://admin:can4ry-p4ss@host", "admin:can4ry-p4ss@host", "http://admin:can4ry-p4ss@",
          "http://admin:can4ry-p4ss@host:port", "http://admin:can4ry-p4ss%zz@host",
          "http://admin:can4ry-p4ss@host/path", "http://admin:can4ry-p4ss@host?x=1"}) {
        try {
            parseDeviceUrl(url);
            ADD_FAILURE() << url << " is taken";
        } catch (const DeviceUrlError& error) {
            expectNoCanary(error.what());
        }
    }
}

// ---- Format directives

constexpr const char* kDirectives = "%n%s%x%1000000d%n";

TEST(FormatDirectives, AreOnlyTextsWhereverTheyStand) {
    Overheard overheard;
    Rig rig(AuthKind::digestMd5, [](sim::Options& options) {
        options.username = kDirectives;
        options.password = kDirectives;
        options.cookie = std::string("a=") + kDirectives;
    });
    const auto device = rig.another(kDirectives, kDirectives);
    device->setVendor(kDirectives);
    device->set_model_name(kDirectives);
    device->setUriPattern(std::string("rtsp://{address}/{token}/") + kDirectives);
    const std::string directives = kDirectives;
    for (const std::string& line : std::vector<std::string>{
             directives, "PTZ.cgi?" + directives, "Login.cgi?" + directives,
             "Capability.cgi?action=get&" + directives + "=" + directives,
             "Config.cgi?action=get&category=" + directives,
             "Config.cgi?action=get&category=Video." + directives,
             "Config.cgi?action=set&Video.I0.Name=" + directives,
             "Config.cgi?action=set&Media.Profiles.Profile" + directives + "=1",
             "Stream.cgi?action=set&StreamSetup.Transport.Protocol=" + directives + "&StreamSetup.Stream=" +
                 directives + "&ProfileMode=" + directives + "&ProfileToken=" + directives,
             "Stream.cgi?action=get&" + directives,
             "Onvif.cgi?action=GetStreamUri&ProfileToken=" + directives, "http://" + directives + "/PTZ.cgi",
             "http://127.0.0.1:" + directives + "/"}) {
        const Answer answer = request(*device, 1, line);
        EXPECT_TRUE(answer.ok() || isStated(answer)) << line << ": " << answer.text;
    }
    rig.misbehave("answer=0\\nOK\\n%n%s%x=%n%s%x\\nMedia.Profiles.Count=%n\\nProduct-Name=%s\\n");
    const auto other = rig.another(kDirectives, kDirectives);
    for (const test::RequestKind& kind : test::kRequestKinds)
        EXPECT_TRUE(isStated(ask(*other, kind))) << kind.name;
    const auto nowhere = boost::make_shared<DialectRequest>();
    nowhere->set_server_address(kDirectives);
    EXPECT_NE(request(*nowhere, 1, "Login.cgi").result, 1);
    EXPECT_TRUE(contains(overheard.stop(), kDirectives)) << "traces show them as they are";
}

// ---- Other hosts

std::unique_ptr<test::RawServer> listeningOn(const char* host) {
    try {
        return std::make_unique<test::RawServer>(
            test::answering([](const std::string&) { return test::kGood; }), test::RawServer::Layer(), host);
    } catch (const std::runtime_error&) {
        return nullptr; // not every machine has the newer addresses
    }
}

/// All of 127.0.0.0/8 leads to this machine, and so does ::1: a request that goes astray arrives.
class OtherHosts : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(first_ && second_);
        forEach([](const test::RawServer& host) {
            EXPECT_EQ(test::HttpCaller().get(host.url("/PTZ.cgi")).result, 1);
            EXPECT_EQ(host.connections(), 1) << host.url() << ": what is sent there is seen";
        });
    }

    void TearDown() override {
        forEach([](const test::RawServer& host) { EXPECT_EQ(host.connections(), 1) << host.url(); });
    }

    /// Lines that name one of them in disguise; `device` is where the device is.
    std::vector<std::string> lines(const std::string& device) const {
        const std::string local = ":" + std::to_string(first_->port());
        const std::string port = ":" + std::to_string(second_->port());
        const std::string other = "127.0.0.2" + port;
        std::vector<std::string> all = {
            "http://" + other + "/PTZ.cgi",
            "HTTP://" + other + "/PTZ.cgi",
            "https://" + other + "/PTZ.cgi",
            "//" + other + "/PTZ.cgi",
            "http://localhost" + local + "/PTZ.cgi",
            "http://" + device + "@" + other + "/PTZ.cgi",
            "http://127.0.0.1:80@" + other + "/PTZ.cgi",
            "http://" + other + "#@" + device + "/PTZ.cgi",
            "http://" + other + "/?@" + device + "/PTZ.cgi",
            "http://" + other + "\\@" + device + "/PTZ.cgi",
            "http:\\\\" + other + "\\PTZ.cgi",
            "http:/" + other + "/PTZ.cgi",
            "http:" + other + "/PTZ.cgi",
            "ftp://" + other + "/PTZ.cgi",
            "file:///etc/passwd",
            "gopher://" + other + "/PTZ.cgi",
            " http://" + other + "/PTZ.cgi",
            "\thttp://" + other + "/PTZ.cgi",
            "@" + other + "/PTZ.cgi",
            local + "/PTZ.cgi",
            ".evil" + local + "/PTZ.cgi",
            "PTZ.cgi\r\nHost: " + other + "\r\n\r\n",
            "PTZ.cgi?url=http://" + other + "/",
            "http://127.0.0.1." + local + "/PTZ.cgi",
            "http://2130706434" + port + "/PTZ.cgi",
        };
        if (sixth_)
            all.push_back(sixth_->url("/PTZ.cgi"));
        return all;
    }

private:
    void forEach(const std::function<void(const test::RawServer&)>& step) const {
        for (const test::RawServer* host : {first_.get(), second_.get(), sixth_.get()})
            if (host != nullptr)
                step(*host);
    }

    const std::unique_ptr<test::RawServer> first_ = listeningOn("127.0.0.1");
    const std::unique_ptr<test::RawServer> second_ = listeningOn("127.0.0.2");
    const std::unique_ptr<test::RawServer> sixth_ = listeningOn("::1");
};

TEST_F(OtherHosts, AreAskedNothingWhateverALineNames) {
    Rig rig(AuthKind::basic);
    for (const std::string& line : lines("127.0.0.1:" + std::to_string(rig.peer().port()))) {
        const auto object = rig.another();
        request(*object, 1, line);
        EXPECT_EQ(request(*object, 1, "PTZ.cgi?stop=1").result, 1) << line;
    }
}

} // namespace
} // namespace koine
