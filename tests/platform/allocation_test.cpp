// Fails every allocation in turn, libcurl's included: each operation then has a stated result, keeps what it
// promised to keep, and works again as soon as there is memory.

#include "platform/TlGlobalLib.h"

#include "default_platform/host_settings.h"
#include "tests/platform/digest_device.h"
#include "tests/platform/http_caller.h"
#include "tests/support/raw_server.h"
#include "text/owned_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <string>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
}

namespace {

/// Allocations that this thread may still make; below zero for any number.
thread_local long t_left = -1;
thread_local bool t_forEver = false;
thread_local bool t_failed = false;

bool fails() {
    if (t_left < 0)
        return false;
    if (t_left > 0) {
        --t_left;
        return false;
    }
    t_failed = true;
    if (!t_forEver)
        t_left = -1;
    return true;
}

} // namespace

// Stand in for the C library's own, also inside libcurl and for operator new: hence visible.
#pragma GCC visibility push(default)
extern "C" {
void* malloc(std::size_t size) { return fails() ? nullptr : __libc_malloc(size); }
void* calloc(std::size_t count, std::size_t size) { return fails() ? nullptr : __libc_calloc(count, size); }
void* realloc(void* memory, std::size_t size) { return fails() ? nullptr : __libc_realloc(memory, size); }
}
#pragma GCC visibility pop

namespace {

using koine::OwnedText;
using koine::test::answering;
using koine::test::answerText;
using koine::test::ClientPtr;
using koine::test::DigestDevice;
using koine::test::RawServer;

constexpr long kMost = 2000; // far more allocations than any of these operations makes
constexpr int kThrown = -1000;

/// Lets `operation` run with the allocation number `left` failing, once or from then on.
int runShort(long left, bool forEver, const std::function<int()>& operation) {
    t_failed = false;
    t_forEver = forEver;
    t_left = left;
    int result = kThrown;
    try {
        result = operation();
    } catch (const std::bad_alloc&) {
        result = kThrown;
    }
    t_left = -1;
    return result;
}

/// Every result that the operation had while an allocation failed; `afterwards` runs with all memory again.
std::set<int> resultsUnderShortage(
    const std::function<int()>& operation, int success, const std::function<void()>& afterwards = [] {}) {
    std::set<int> results;
    for (const bool forEver : {false, true}) {
        long left = 0;
        for (; left < kMost; ++left) {
            const int result = runShort(left, forEver, operation);
            afterwards();
            if (!t_failed) {
                EXPECT_EQ(result, success);
                break;
            }
            results.insert(result);
        }
        EXPECT_GT(left, 0) << "nothing was allocated at all";
        EXPECT_LT(left, kMost);
    }
    return results;
}

const std::string& answer() {
    static const std::string text = [] {
        std::string built = "0\nOK\n";
        for (int i = 0; i < 40; ++i)
            built += "Some.Long.Key.Name.Number" + std::to_string(i) + "=a value that is long enough\n";
        return built;
    }();
    return text;
}

TEST(Shortage, ParsingAddsAllOrNothing) {
    const CgiMap before = {{"Some.Long.Key.Name.Number3", "old"}, {"x", "y"}};
    CgiMap map = before;
    int result = 0;
    const std::string& text = answer();
    const auto parse = [&] { return result = createMapStr(text.c_str(), &map); };
    const auto check = [&] {
        EXPECT_EQ(map.size(), result == 1 ? 41U : 2U);
        map = before;
    };
    EXPECT_EQ(resultsUnderShortage(parse, 1, check), std::set<int>{-8});
}

TEST(Shortage, TextsAreNull) {
    CgiMap map;
    ASSERT_EQ(createMapStr(answer().c_str(), &map), 1);
    std::string line = "Config.cgi?action=get&category=Video.*";
    std::string encoding = "H264";
    const std::set<int> null = {0};
    const auto made = [](char* text) { return OwnedText(text) != nullptr ? 1 : 0; };
    EXPECT_EQ(resultsUnderShortage([&] { return made(getCgiStr(&map, "*9*")); }, 1), null);
    EXPECT_EQ(resultsUnderShortage([&] { return made(getTovlinCgiUrl("fe80::1%eth0", 80, line.data())); }, 1),
              null);
    EXPECT_EQ(resultsUnderShortage(
                  [&] {
                      return made(
                          getConfigVideoStr_TovlinNVR("CIF", 1, encoding.data(), 704, 480, 5, 25, 2000, 30));
                  },
                  1),
              null);
}

TEST(Shortage, UrlThrowsAndStaysAsItWas) {
    Url url("http://user:password@a-host-with-a-long-name.example.org:81/");
    const auto parse = [&] {
        url.parse_url();
        return static_cast<int>(url.port());
    };
    long left = 0;
    for (; left < kMost && runShort(left, false, parse) == kThrown; ++left)
        EXPECT_EQ(url.port(), 0U);
    EXPECT_GT(left, 0);
    EXPECT_EQ(url.host(), "a-host-with-a-long-name.example.org");
}

TEST(Shortage, LongTraceLineIsCutRatherThanLost) {
    static std::string kept;
    kept.reserve(5000);
    koine::traceToCallback([](const char* line, void*) { kept = line; }, nullptr);
    const std::string text(3000, 'x');
    EXPECT_EQ(runShort(0, true,
                       [&] {
                           dbg_trace("%s", text.c_str());
                           return 1;
                       }),
              1);
    EXPECT_TRUE(t_failed);
    EXPECT_EQ(kept, text.substr(0, 1023));
    dbg_trace("%s", text.c_str());
    EXPECT_EQ(kept, text);
    koine::traceToNowhere();
}

TEST(Shortage, SettingsStayAsTheyWere) {
    const auto set = [] {
        return koine::setTlsAuthorityFile("/a/path/that/is/too/long/to/be/kept/in/place.pem");
    };
    EXPECT_EQ(resultsUnderShortage(set, 1), std::set<int>{-8});
    EXPECT_EQ(koine::setTlsAuthorityFile(nullptr), 1);
}

TEST(Shortage, HostsOwnAnswersAreParsedWholeOrNotAtAll) {
    CgiMap map;
    const std::string& text = answer();
    const auto parse = [&] { return createMapstrFromCgi(text.c_str(), &map); };
    const auto check = [&] {
        EXPECT_TRUE(map.empty() || map.size() == 40U) << map.size();
        map.clear();
    };
    EXPECT_EQ(resultsUnderShortage(parse, 1, check), std::set<int>{-8});
}

/// Without any memory at all.
bool needsNoMemory(const std::function<int()>& operation) {
    return runShort(0, true, operation) == 1 && !t_failed;
}

TEST(Shortage, NamesAndKindsNeedNoMemory) {
    int width = 0;
    int height = 0;
    char name[16];
    EXPECT_TRUE(needsNoMemory([&] { return getResolutionByStr("720P", VIDEO_SYSTEM_PAL, &width, &height); }));
    EXPECT_TRUE(
        needsNoMemory([&] { return getResolutionByStr("640x480", VIDEO_SYSTEM_NTSC, &width, &height); }));
    EXPECT_TRUE(needsNoMemory(
        [&] { return getResolutionStrByValue2("CIF,4CIF,640x480", 640, 480, name, sizeof name); }));
    for (const auto check : {checkIfONVIFProductName, checkIf331_578ProductName, checkIf5240ProductName,
                             checkIfPellProductId, checkIfNoCapabilityProductId, haveResoIndepInCapability,
                             haveProfileInCapability, haveIDPTZInCapability})
        EXPECT_TRUE(needsNoMemory([&] { return check("a text that is too long to be kept in place"), 1; }));
}

TEST(Shortage, LocksNeedNoMemory) {
    vm_mutex mutex;
    EXPECT_TRUE(needsNoMemory([&] {
        vm_mutex_set_invalid(&mutex);
        const int ready = vm_mutex_init(&mutex);
        const int taken = vm_mutex_lock(&mutex);
        const int given = vm_mutex_unlock(&mutex);
        vm_mutex_destroy(&mutex);
        return ready == 1 && taken == 1 && given == 1 ? 1 : 0;
    }));
}

TEST(Shortage, ShortTraceLinesNeedNoMemory) {
    static int lines = 0;
    lines = 0;
    koine::traceToCallback([](const char*, void*) { ++lines; }, nullptr);
    EXPECT_TRUE(needsNoMemory([] { return dbg_trace("#%d some.operation: uid=%d. \n", 1, 2), 1; }));
    EXPECT_EQ(lines, 1);
    koine::traceToNowhere();
}

class ClientShortage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // What the TLS library sets up once for the process stays broken when that fails; that is not ours.
        RawServer server(answering([](const std::string&) { return answerText("200 OK", "x"); }));
        const ClientPtr client(CreateIHttpClient());
        request(*client, server.url());
    }

    static int request(IHttpClient& client, const std::string& url) {
        char* body = nullptr;
        unsigned int length = 0;
        return client.Request(url.c_str(), "X-One: 1\n", "text/plain", "a=1", 3, "admin", "secret", &body,
                              &length, 2, 0);
    }

    DigestDevice device{"admin", "secret"};
    RawServer server{answering([this](const std::string& request) { return device.answer(request); })};
    const std::string url = server.url("/Config.cgi?action=get&category=Video.*");
    // libcurl itself takes some failures for others: a credential that it cannot compute for a refused one, a
    // connection that it cannot record for one that cannot be made.
    const std::set<int> expected = {-8, -5, -3, -1, 1};
};

TEST_F(ClientShortage, NoClientIsMade) {
    EXPECT_EQ(resultsUnderShortage([] { return ClientPtr(CreateIHttpClient()) ? 1 : 0; }, 1),
              std::set<int>{0});
}

TEST_F(ClientShortage, EverythingButARequestNeedsNoMemory) {
    const ClientPtr client(CreateIHttpClient());
    ASSERT_EQ(request(*client, url), 1);
    EXPECT_TRUE(needsNoMemory([&] {
        client->SetTimeout(1000);
        client->SetUid(3);
        client->Abort();
        const bool hasHeader = client->GetHeader("Content-Length") != nullptr;
        return client->GetStatus() == 200 && hasHeader ? 1 : 0;
    }));
    runShort(0, true, [&] { return client->Close(), 1; });
    EXPECT_EQ(request(*client, url), 1);
}

TEST_F(ClientShortage, FirstRequestFailsAndTheSecondWorks) {
    ClientPtr client;
    const auto renew = [&] {
        EXPECT_TRUE(!client || request(*client, url) == 1);
        client.reset(CreateIHttpClient());
    };
    renew();
    const std::set<int> results = resultsUnderShortage([&] { return request(*client, url); }, 1, renew);
    EXPECT_EQ(results.count(-8), 1U);
    for (const int result : results)
        EXPECT_EQ(expected.count(result), 1U) << result;
}

TEST_F(ClientShortage, RequestWithAnExpiredNonceFailsAndTheNextWorks) {
    const ClientPtr client(CreateIHttpClient());
    for (const bool stale : {true, false}) {
        device.saysStale = stale;
        ASSERT_EQ(request(*client, url), 1);
        const auto heal = [&] {
            EXPECT_EQ(request(*client, url), 1);
            device.expire();
        };
        device.expire();
        const std::set<int> results = resultsUnderShortage([&] { return request(*client, url); }, 1, heal);
        EXPECT_EQ(results.count(-8), 1U);
        for (const int result : results)
            EXPECT_EQ(expected.count(result), 1U) << result;
    }
}

} // namespace
