#include "platform/trace.h"

#include "default_platform/host_settings.h"
#include "tests/support/thread_time.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

/// Collects the lines for as long as it lives.
class Lines {
public:
    Lines() { koine::traceToCallback(&take, this); }
    ~Lines() { koine::traceToNowhere(); }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;

    // Without a lock of its own: the sink promises to be entered by one thread at a time.
    std::vector<std::string> lines;

private:
    static void take(const char* line, void* context) {
        static_cast<Lines*>(context)->lines.emplace_back(line);
    }
};

/// The line as the sink gets it.
std::string traced(const std::string& text) {
    Lines sink;
    dbg_trace("%s", text.c_str());
    return sink.lines.empty() ? "(none)" : sink.lines.front();
}

TEST(Trace, GoesNowhereAtTheStart) {
    // Nothing to see: the point is that it neither crashes nor writes.
    dbg_trace("?#%d nobody listens, %s. \n", __LINE__, "x");
}

TEST(Trace, FormatsLikePrintf) {
    Lines sink;
    dbg_trace("??#%d BaseRequest.requestCgi: uid=%d:%d, pchUrl=%s, err%d. \n", 3547, 7, 0, "Login.cgi", -2);
    ASSERT_EQ(sink.lines.size(), 1U);
    EXPECT_EQ(sink.lines[0], "??#3547 BaseRequest.requestCgi: uid=7:0, pchUrl=Login.cgi, err-2. ");
}

TEST(Trace, NeedsNoLineEnd) {
    EXPECT_EQ(traced("a"), "a");
    EXPECT_EQ(traced("a\n"), "a");
    EXPECT_EQ(traced("a\r\n\n"), "a");
    EXPECT_EQ(traced(""), "");
    EXPECT_EQ(traced("\n"), "");
}

TEST(Trace, LineMayHaveAnyLength) {
    for (const std::size_t length : {1022UL, 1023UL, 1024UL, 1025UL, 1UL << 20, 2UL << 20}) {
        const std::string text(length, 'x');
        EXPECT_EQ(traced(text), text);
    }
}

TEST(Trace, PercentSignsInValuesStayAsTheyAre) { EXPECT_EQ(traced("%n%s%x"), "%n%s%x"); }

TEST(Trace, ControlCharactersInValuesBecomeBlanks) {
    EXPECT_EQ(traced("a\nb\rc\td\x1b[31me\x7f"), "a b c d [31me ");
    EXPECT_EQ(traced("caf\xc3\xa9"), "caf\xc3\xa9");
}

TEST(Trace, NullFormatIsIgnored) {
    Lines sink;
    const char* volatile none = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    dbg_trace(none);
#pragma GCC diagnostic pop
    EXPECT_TRUE(sink.lines.empty());
}

TEST(Trace, LeavesErrnoAlone) {
    Lines sink;
    errno = EXDEV;
    dbg_trace("%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(errno, EXDEV);
}

struct Masked {
    const char* text;
    const char* shown;
};

class TraceMask : public testing::TestWithParam<Masked> {};

TEST_P(TraceMask, HidesPasswords) { EXPECT_EQ(traced(GetParam().text), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Urls, TraceMask,
    testing::Values(
        Masked{"pchUrl=http://admin:secret@cam/x, err-2. \n", "pchUrl=http://admin:*@cam/x, err-2. "},
        Masked{"http://admin:s@cam", "http://admin:*@cam"}, Masked{"http://admin:@cam", "http://admin:@cam"},
        Masked{"http://:secret@cam", "http://:*@cam"}, Masked{"https://a:b:c@cam:80/", "https://a:*@cam:80/"},
        Masked{"rtsp://a:b@cam/1", "rtsp://a:*@cam/1"}, Masked{"http://a:p@ss@cam/", "http://a:*@cam/"},
        Masked{"http://a:p/w@cam/", "http://a:*@cam/"}, Masked{"http://a:p#w?@cam/", "http://a:*@cam/"},
        Masked{"http://a:two words@cam/. \n", "http://a:*@cam/. "},
        Masked{"http://a:b@[::1]:80/", "http://a:*@[::1]:80/"},
        Masked{"x=http://a:b@c, y=http://d:e@f. \n", "x=http://a:*@c, y=http://d:*@f. "},
        Masked{"http://a:b@c/?next=http://d:e@f", "http://a:*@c/?next=http://d:*@f"},
        // The last "@" of the value stands before the second URL.
        Masked{"http://a:b@c/?next=http://d:e/f", "http://a:*@c/?next=http://d:e/f"}));

INSTANTIATE_TEST_SUITE_P(
    Items, TraceMask,
    testing::Values(
        Masked{"Config.cgi?action=set&User.Password=secret&b=c, err-2. \n",
               "Config.cgi?action=set&User.Password=*&b=c, err-2. "},
        Masked{"password=secret", "password=*"}, Masked{"PASSWD=a b. \n", "PASSWD=*. "},
        Masked{"?pwd=secret&x=1", "?pwd=*&x=1"}, Masked{"a.FtpPass=s", "a.FtpPass=*"},
        Masked{"password=", "password="}, Masked{"password=&x=1", "password=&x=1"},
        Masked{"password=http://a:b@c&x=1", "password=*&x=1"},
        Masked{"access_token=t1, x", "access_token=*, x"}, Masked{"a.cgi?token=t1&x=1", "a.cgi?token=*&x=1"},
        Masked{"?x=1&Token=t1", "?x=1&Token=*"}, Masked{"token=t1", "token=*"},
        Masked{"?auth_token=t1", "?auth_token=*"}, Masked{"?apikey=k&api_key=k", "?apikey=*&api_key=*"},
        Masked{"?session=s&sessionid=s&session_id=s", "?session=*&sessionid=*&session_id=*"},
        Masked{"?Cookie=c", "?Cookie=*"}, Masked{"wifi.Passphrase=s\nnext=1", "wifi.Passphrase=* next=1"},
        Masked{"wifi.Passphrase=s\rnext=1", "wifi.Passphrase=* next=1"},
        Masked{"wifi.Passphrase=s\r\nnext=1", "wifi.Passphrase=*  next=1"},
        Masked{"a.Secret=s", "a.Secret=*"}));

INSTANTIATE_TEST_SUITE_P(NothingSecret, TraceMask,
                         testing::Values(Masked{"http://cam:80/x@y", "http://cam:80/x@y"},
                                         Masked{"http://cam:80?m=a@b", "http://cam:80?m=a@b"},
                                         Masked{"http://cam/a:b@c", "http://cam/a:b@c"},
                                         Masked{"http://user@cam:80/", "http://user@cam:80/"},
                                         Masked{"http://[::1]:80/a@b", "http://[::1]:80/a@b"},
                                         Masked{"a:b@c", "a:b@c"}, Masked{"Password: none", "Password: none"},
                                         Masked{"Passwords=3", "Passwords=3"},
                                         Masked{"a?ProfileToken=ONE&b", "a?ProfileToken=ONE&b"},
                                         Masked{"Media.Profiles.Profile1.token=MediaProfile000",
                                                "Media.Profiles.Profile1.token=MediaProfile000"},
                                         Masked{"://", "://"}, Masked{"http://", "http://"},
                                         Masked{"http://:", "http://:"}, Masked{"http://@", "http://@"},
                                         Masked{"=", "="}, Masked{":", ":"}));

TEST_P(TraceMask, HidesThemBehindALongValueToo) {
    const std::string before = std::string(3000, '=') + "://@://, &";
    EXPECT_EQ(traced(before + GetParam().text), before + GetParam().shown);
}

/// What a device sent is in the lines: none of it may make one dear.
class LongTraceLine : public testing::TestWithParam<const char*> {};

TEST_P(LongTraceLine, IsLookedThroughOnce) {
    const std::string_view piece = GetParam();
    std::string text;
    while (text.size() < std::size_t{1} << 20U)
        text += piece;
    const auto before = koine::test::threadProcessorTime();
    EXPECT_LE(traced(text).size(), text.size());
    EXPECT_LT(koine::test::threadProcessorTime() - before, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Of, LongTraceLine,
                         testing::Values("=", "://", "://a:x/", "token=", "password=&", "://:",
                                         "session=://a:b@", ", ", "://a:b/, ", "password=a, ", "\n://"));

TEST(Trace, SinkIsReplacedAndEnded) {
    Lines first;
    dbg_trace("%s", "one");
    {
        Lines second;
        dbg_trace("%s", "two");
        EXPECT_EQ(second.lines, std::vector<std::string>{"two"});
    }
    dbg_trace("%s", "three");
    EXPECT_EQ(first.lines, std::vector<std::string>{"one"});
    koine::traceToCallback(nullptr, &first);
    dbg_trace("%s", "four");
    EXPECT_EQ(first.lines.size(), 1U);
}

TEST(Trace, WhatTheSinkTracesIsDropped) {
    static int calls;
    calls = 0;
    koine::traceToCallback(
        [](const char*, void*) {
            ++calls;
            dbg_trace("%s", "from the sink");
        },
        nullptr);
    dbg_trace("%s", "one");
    dbg_trace("%s", "two");
    koine::traceToNowhere();
    EXPECT_EQ(calls, 2);
}

TEST(Trace, SinkMayReplaceItself) {
    static int calls;
    calls = 0;
    koine::traceToCallback(
        [](const char*, void*) {
            ++calls;
            koine::traceToNowhere();
        },
        nullptr);
    dbg_trace("%s", "one");
    dbg_trace("%s", "two");
    EXPECT_EQ(calls, 1);
}

TEST(Trace, StandardErrorGetsOneLinePerTrace) {
    std::array<int, 2> ends{};
    ASSERT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_EQ(::dup2(ends[1], STDERR_FILENO), STDERR_FILENO);
    koine::traceToStandardError();
    dbg_trace("??#%d a: %s. \n", 5, "http://u:secret@cam");
    dbg_trace("#%d b. \n", 6);
    koine::traceToNowhere();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(ends[1]);
    std::string written(200, '\0');
    const auto count = ::read(ends[0], written.data(), written.size());
    ::close(ends[0]);
    ASSERT_GT(count, 0);
    written.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(written, "??#5 a: http://u:*@cam. \n#6 b. \n");
}

TEST(Trace, IsNeverEnteredByTwoThreadsAndLosesNothing) {
    constexpr int kThreads = 4;
    constexpr int kLines = 1000;
    Lines sink;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([i] {
            for (int line = 0; line < kLines; ++line)
                dbg_trace("#%d thread %d http://u:secret@cam", line, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(sink.lines.size(), static_cast<std::size_t>(kThreads) * kLines);
    for (const std::string& line : sink.lines)
        EXPECT_EQ(line.substr(line.size() - 14), "http://u:*@cam") << line;
}

TEST(Trace, SinkIsNotUsedAfterItWasReplacedEvenWhileThreadsTrace) {
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&done] {
            while (!done)
                dbg_trace("#%d busy. \n", 1);
        });
    // Each sink dies right after it was replaced; a late call would touch freed memory.
    for (int round = 0; round < 300; ++round)
        Lines sink;
    done = true;
    for (std::thread& thread : threads)
        thread.join();
}

TEST(Trace, CheckpointMarksHaveRoomAndAreEmptyAtTheStart) {
    EXPECT_EQ(sizeof g_login_debug_function_name, 64U);
    EXPECT_STREQ(g_login_debug_function_name, "");
    EXPECT_EQ(g_login_debug_line, 0);
}

} // namespace
