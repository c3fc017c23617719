// A trace sink of one's own: keeps the library's last diagnostics, and shows them when a request fails.
//
//     own_trace_sink http://admin:secret@192.168.0.10 'Login.cgi' 'Nope.cgi'

#include "default_platform/host_settings.h"
#include "devices/answer.h"
#include "devices/open_device.h"

#include <deque>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <utility>

namespace {

/// The newest lines. The library calls the sink on whatever thread traces, one at a time; the lock is for
/// those who look meanwhile.
class BlackBox {
public:
    BlackBox() { koine::traceToCallback(&BlackBox::take, this); }
    ~BlackBox() { koine::traceToNowhere(); } // when this returns, no call is under way
    BlackBox(const BlackBox&) = delete;
    BlackBox& operator=(const BlackBox&) = delete;

    /// What came since the last look. "?" begins a remark, "??" a failure, "???" a serious one.
    std::deque<std::string> takeOut() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    static constexpr std::size_t kKept = 20;

    static void take(const char* line, void* context) {
        BlackBox& self = *static_cast<BlackBox*>(context);
        const std::lock_guard<std::mutex> lock(self.mutex_);
        self.lines_.emplace_back(line);
        if (self.lines_.size() > kKept)
            self.lines_.pop_front();
    }

    std::mutex mutex_;
    std::deque<std::string> lines_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: own_trace_sink URL LINE...\n";
        return 2;
    }
    try {
        BlackBox box;
        const auto device = koine::openDevice(argv[1]);
        int failed = 0;
        for (int i = 2; i < argc; ++i) {
            const koine::Answer answer = koine::request(*device, 1, argv[i]);
            std::cout << argv[i] << ": result " << answer.result << "\n";
            const std::deque<std::string> lines = box.takeOut();
            if (answer.ok())
                continue;
            ++failed;
            for (const std::string& line : lines)
                std::cout << "    " << line << "\n";
        }
        return failed == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
}
