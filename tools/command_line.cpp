// The command line. The only place that knows the argument library, which is slow to compile.

#include "tools/command_line.h"

#include "tools/commands/commands.h"

#include <CLI/CLI.hpp>

#include <cstring>
#include <functional>
#include <memory>

namespace koine::tool {
namespace {

/// A check whose rule stands in the option's own words already.
CLI::Validator quiet(CLI::Validator check) { return check.description(""); }

constexpr const char* kExitCodes = R"(
Exit codes: 0 answered, 1 the device or the library refused, 2 usage,
            3 user name or password refused, 4 device cannot be reached;
            diff and survey have some of their own.)";

/// All commands of one run, and the one that was chosen.
class CommandLine {
public:
    explicit CommandLine(const Arguments& arguments) : arguments_(arguments) {
        app_.name("koine");
        app_.require_subcommand(1);
        app_.get_formatter()->column_width(27);
        app_.get_formatter()->label("REQUIRED", "");
        app_.get_formatter()->label("SUBCOMMAND", "COMMAND");
        app_.get_formatter()->label("Positionals", "Arguments");
        app_.set_help_flag("-h,--help", "show this help");
        app_.set_version_flag("--version", "koine " KOINE_VERSION, "show the version");
        app_.footer(std::string(R"(Examples:
  koine simulate --model dome --port 8080         a device to try things on
  koine info http://admin@192.168.0.10            what the device is and can do
  koine stream --uri-only http://192.168.0.10     a URI for a player
  koine survey cameras.txt                        many devices at once
  koine request http://192.168.0.10 Login.cgi     one line of the dialect
  koine COMMAND --help                            more about one command

A password is taken from the URL (http://user:password@host), from the file of
--password-file, or asked for on the terminal. It is never shown.
)") + kExitCodes);
        addRequest();
        addInfo();
        addProfiles();
        addStream();
        addGet();
        addSet();
        addDump();
        addDiff();
        addSurvey();
#ifdef KOINE_WITH_SIMULATOR
        addSimulate();
        addDemo();
#endif
    }

    ExitCode run() {
        requireCommand();
        // The library takes its arguments from the end.
        std::vector<std::string> reversed(arguments_.texts().rbegin(), arguments_.texts().rend());
        try {
            app_.parse(std::move(reversed));
        } catch (const CLI::Success& help) {
            app_.exit(help);
            return ExitCode::answered;
        } catch (const CLI::ParseError& error) {
            throw Failure(ExitCode::usage, std::string(error.what()) + " (see " + chosenName() + " --help)");
        }
        return action_();
    }

private:
    /// The library's own message for this would only say that something is missing.
    void requireCommand() const {
        if (arguments_.texts().empty())
            throw Failure(ExitCode::usage, "no command given (see koine --help)");
        const std::string& first = arguments_.texts().front();
        if (first.empty() || first.front() != '-') {
            const auto known =
                app_.get_subcommands([&](const CLI::App* sub) { return sub->check_name(first); });
            if (known.empty())
                throw Failure(ExitCode::usage, "no such command: " + first + " (see koine --help)");
        }
    }

    std::string chosenName() {
        std::string name = "koine";
        for (const CLI::App* chosen : app_.get_subcommands())
            name += " " + chosen->get_name();
        return name;
    }

    /// Not every command talks to a device.
    template <typename Command>
    static ExitCode runWith(const Command& command, [[maybe_unused]] const Arguments& arguments) {
        if constexpr (std::is_invocable_v<decltype(&Command::run), const Command&, const Arguments&>)
            return command.run(arguments);
        else
            return command.run();
    }

    template <typename Command>
    CLI::App& add(const char* name, const char* description, const std::shared_ptr<Command>& command,
                  const char* examples) {
        CLI::App& sub = *app_.add_subcommand(name, description);
        sub.footer(examples + std::strspn(examples, "\n")); // the library writes an empty line itself
        sub.set_help_flag("-h,--help", "show this help");
        sub.group("Commands");
        sub.callback(
            [this, command] { action_ = [this, command] { return runWith(*command, arguments_); }; });
        return sub;
    }

    static void addTarget(CLI::App& sub, ConnectionOptions& target) {
        sub.add_option("URL", target.url, "the device: http://[user[:password]@]host[:port]")
            ->required()
            ->type_name("");
        sub.add_option("-u,--user", target.user, "user name, instead of the one in the URL")
            ->type_name("NAME");
        sub.add_option("--password-file", target.passwordFile,
                       "file whose first line is the password, - for stdin")
            ->type_name("FILE");
        addTimeout(sub, target, "time limit of each device request (default 30)");
        addHowToConnect(sub, target);
        sub.add_option("--uid", target.uid, "number of the stream user that asks (default 1)")
            ->type_name("N");
        addVerbose(sub, target.trace);
    }

    static void addTimeout(CLI::App& sub, ConnectionOptions& target, const char* description) {
        sub.add_option("--timeout", target.timeoutSeconds, description)
            ->type_name("SECONDS")
            ->check(quiet(CLI::Range(0.001, 86400.0)));
    }

    static void addHowToConnect(CLI::App& sub, ConnectionOptions& target) {
        sub.add_option("--ca-file", target.caFile, "PEM file of the authorities to trust with https")
            ->type_name("FILE")
            ->check(quiet(CLI::ExistingFile));
        sub.add_flag("--insecure", target.insecure, "do not verify the device's https certificate");
        sub.add_option("--connections", target.connections, "connections to a device at a time (default 2)")
            ->type_name("N")
            ->check(quiet(CLI::Range(1, 8)));
        sub.add_option("--vendor", target.vendor, "vendor text, for example TOVLIN")->type_name("TEXT");
    }

    static void addVerbose(CLI::App& sub, bool& trace) {
        sub.add_flag("-v,--verbose,--trace", trace, "write the library's diagnostics to standard error");
    }

    static void addJson(CLI::App& sub, bool& json) { sub.add_flag("--json", json, "write JSON"); }

    void addRequest() {
        auto command = std::make_shared<RequestCommand>();
        CLI::App& sub = add("request", "Send lines of the dialect, one after the other", command, R"(
Examples:
  koine request http://admin@10.0.0.5 'Login.cgi'
  koine request http://admin@10.0.0.5 'Config.cgi?action=get&category=Video.*'
  koine request --json http://admin@10.0.0.5 \
      'Config.cgi?action=set&Video.I0.Brightness=60' \
      'Config.cgi?action=get&category=Video.I0.*'

Each answer goes to standard output as it is. A line that fails gives a message
and the exit code; further lines are sent unless the device cannot be reached
or refuses the credentials.)");
        addTarget(sub, command->target);
        sub.add_option("LINE", command->lines, "request lines, quoted")->required()->type_name("");
        addJson(sub, command->json);
    }

    void addInfo() {
        auto command = std::make_shared<InfoCommand>();
        CLI::App& sub = add("info", "Show what a device is and can do", command, R"(
Example:
  koine info http://admin@10.0.0.5)");
        addTarget(sub, command->target);
        addJson(sub, command->json);
    }

    void addProfiles() {
        auto command = std::make_shared<ProfilesCommand>();
        CLI::App& sub = add("profiles", "Show the media profiles with their encoder settings", command, R"(
Example:
  koine profiles http://admin@10.0.0.5)");
        addTarget(sub, command->target);
        addJson(sub, command->json);
    }

    void addStream() {
        auto command = std::make_shared<StreamCommand>();
        CLI::App& sub = add("stream", "Set a stream up and print its URI and settings", command, R"help(
Examples:
  koine stream --size 1280x720 --fps 15 http://admin@10.0.0.5
  koine stream --mode MOBILE --json http://admin@10.0.0.5
  ffplay "$(koine stream --uri-only --with-credentials http://admin@10.0.0.5)"

Without --mode and --token the first profile is taken. AUTO takes the first one
for live view, MOBILE the one for mobile viewing; both fit the picture size as
well, so give --size with them, or the smallest is taken. ONLY_META and
ONLY_STATUS are streams without pictures.

The encoder settings of the chosen profile are changed on the device to what the
stream asks for; the picture size becomes the nearest that the profile offers.
When the stream comes in another encoding than asked for, a line on standard
error says so: AUTO and MOBILE choose it themselves, and a profile cannot do
each of them.)help");
        addTarget(sub, command->target);
        CLI::Option* const mode =
            sub.add_option("--mode", command->mode, "AUTO, MOBILE, ONLY_META or ONLY_STATUS, see below")
                ->check(quiet(CLI::IsMember({"AUTO", "MOBILE", "ONLY_META", "ONLY_STATUS"})))
                ->type_name("MODE");
        sub.add_option("--token", command->token, "the profile with this token, instead of a mode")
            ->type_name("TOKEN")
            ->excludes(mode);
        sub.add_option("--size", command->size, "picture size, like 1280x720")->type_name("WxH");
        sub.add_option("--fps", command->framesPerSecond, "frames per second")
            ->check(quiet(CLI::PositiveNumber))
            ->type_name("N");
        sub.add_option("--quality", command->quality, "picture quality, 0 to 10")
            ->check(quiet(CLI::Range(0.0, 10.0)))
            ->type_name("Q");
        sub.add_option("--bitrate", command->bitrate, "bitrate limit in the device's unit, mostly kbit/s")
            ->check(quiet(CLI::PositiveNumber))
            ->type_name("N");
        sub.add_option("--gov", command->govLength, "frames from one whole picture to the next")
            ->check(quiet(CLI::PositiveNumber))
            ->type_name("N");
        sub.add_option("--encoding", command->encoding, "H264, H265, MPEG4 or JPEG")
            ->check(quiet(CLI::IsMember({"H264", "H265", "MPEG4", "JPEG"})))
            ->type_name("NAME");
        sub.add_option("--channel", command->channel, "channel of a recorder or video server, from 1")
            ->check(quiet(CLI::PositiveNumber))
            ->type_name("N");
        sub.add_option("--transport", command->transport, "UDP or TCP (default TCP)")
            ->check(quiet(CLI::IsMember({"UDP", "TCP"})))
            ->type_name("NAME");
        sub.add_option("--rtsp-port", command->rtspPort, "port in the URI (default 554)")
            ->check(quiet(CLI::Range(1, 65535)))
            ->type_name("N");
        sub.add_flag("--with-credentials", command->credentialsInUri,
                     "put user name and password into the URI");
        sub.add_flag("--uri-only", command->uriOnly, "print the URI alone, whatever --json says");
        addJson(sub, command->json);
    }

    void addGet() {
        auto command = std::make_shared<GetCommand>();
        CLI::App& sub = add("get", "Read configuration", command, R"(
Examples:
  koine get http://admin@10.0.0.5 Video Camera
  koine get http://admin@10.0.0.5 'Video.I0.*'

Categories: Login, Capability, Media, Video, Camera, Notification, Misc and
VideoAnalytics; or a key, in which * stands for anything.)");
        addTarget(sub, command->target);
        sub.add_option("CATEGORY", command->categories, "categories or keys")->required()->type_name("");
        addJson(sub, command->json);
    }

    void addSet() {
        auto command = std::make_shared<SetCommand>();
        CLI::App& sub = add("set", "Change settings, and show old and new values", command, R"(
Example:
  koine set http://admin@10.0.0.5 Video.I0.Brightness=60 Video.I0.Contrast=40

The quality of a media profile is given and shown on the scale from 0 to 10,
whatever the device's own scale is.)");
        addTarget(sub, command->target);
        sub.add_option("KEY=VALUE", command->settings, "what to change")->required()->type_name("");
        addJson(sub, command->json);
    }

    void addDump() {
        auto command = std::make_shared<DumpCommand>();
        CLI::App& sub = add("dump", "Write the whole configuration to standard output", command, R"(
Example:
  koine dump http://admin@10.0.0.5 > camera.conf)");
        addTarget(sub, command->target);
        addJson(sub, command->json);
    }

    void addDiff() {
        auto command = std::make_shared<DiffCommand>();
        CLI::App& sub = add("diff", "Compare a device with a file that koine dump wrote", command, R"(
Example:
  koine diff http://admin@10.0.0.5 camera.conf

Exit codes: 0 equal, 1 different, 2 usage, 3 user name or password refused,
            4 device cannot be reached, 5 the device or the library refused.)");
        addTarget(sub, command->target);
        sub.add_option("FILE", command->file, "the saved configuration, - for standard input")
            ->required()
            ->type_name("");
        addJson(sub, command->json);
    }

    void addSurvey() {
        auto command = std::make_shared<SurveyCommand>();
        CLI::App& sub = add("survey", "Ask many devices at once what they are", command, R"(
Examples:
  koine survey cameras.txt
  koine survey --user admin --password-file secret.txt --jobs 50 cameras.txt
  koine survey --json - < cameras.txt

FILE holds a URL a line (http://[user[:password]@]host[:port]); blank lines and
lines that begin with # are skipped. --user is for devices whose URL has no user
name, the password for those whose URL has none. A table of all devices is
written at the end, also after an interrupt (Ctrl-C); what is under way can be
seen on a terminal.

Exit codes: 0 all devices answered, 1 some did not, 2 usage, 5 none answered,
            130 interrupted.)");
        sub.add_option("FILE", command->file, "the list of devices, - for standard input")
            ->required()
            ->type_name("");
        sub.add_option("-j,--jobs", command->jobs, "how many devices are asked at a time (default 16)")
            ->type_name("N")
            ->check(quiet(CLI::Range(1, 256)));
        sub.add_option("-u,--user", command->target.user, "user name where the URL of a device has none")
            ->type_name("NAME");
        sub.add_option("--password-file", command->target.passwordFile,
                       "the same for the password; a file, - for stdin")
            ->type_name("FILE");
        addTimeout(sub, command->target, "time limit of each device as a whole (default 30)");
        addHowToConnect(sub, command->target);
        addVerbose(sub, command->target.trace);
        addJson(sub, command->json);
    }

#ifdef KOINE_WITH_SIMULATOR
    void addSimulate() {
        auto command = std::make_shared<SimulateCommand>();
        CLI::App& sub = add("simulate", "Be a device, until interrupted", command, R"(
Examples:
  koine simulate --model dome --port 8080
  koine simulate --model recorder --auth digest --password-file secret.txt
  koine simulate --fault delay=200 --fault close
  koine simulate --list-models

The URL is printed when the device is ready, and at the end what it was asked.
Several faults may be given.)");
        sub.add_option("--model", command->model, "which device (default dome)")->type_name("NAME");
        sub.add_option("--models", command->modelFolder, "folder with device models of your own")
            ->type_name("FOLDER")
            ->check(quiet(CLI::ExistingDirectory));
        sub.add_flag("--list-models", command->listModels, "list the models and end");
        sub.add_flag("--list-faults", command->listFaults, "list what can go wrong and end");
        sub.add_option("--address", command->address, "address to listen on (default 127.0.0.1)")
            ->type_name("ADDRESS");
        sub.add_option("--port", command->port, "port to listen on (default: a free one)")->type_name("N");
        sub.add_option("--auth", command->auth, "none, basic, digest or digest-sha256 (default none)")
            ->check(quiet(CLI::IsMember({"none", "basic", "digest", "digest-sha256"})))
            ->type_name("KIND");
        sub.add_option("-u,--user", command->user, "user name that it wants (default admin)")
            ->type_name("NAME");
        sub.add_option("--password-file", command->passwordFile,
                       "file whose first line is the password it wants")
            ->type_name("FILE");
        sub.add_option("--nonce-lifetime", command->nonceLifetime,
                       "requests until a digest nonce expires (default never)")
            ->type_name("N");
        sub.add_option("--tls-certificate", command->certificate, "PEM file of the certificate, for https")
            ->type_name("FILE")
            ->check(quiet(CLI::ExistingFile));
        sub.add_option("--tls-key", command->key, "PEM file of its key")
            ->type_name("FILE")
            ->check(quiet(CLI::ExistingFile));
        sub.add_option("--fault", command->faults, "something that goes wrong")
            ->type_name("FAULT")
            ->take_all();
        sub.add_flag("-v,--verbose", command->verbose, "write each request to standard error as it comes");
        addJson(sub, command->json);
    }

    void addDemo() {
        auto command = std::make_shared<DemoCommand>();
        CLI::App& sub = add("demo", "Watch two streams start on a simulated device", command, "");
        sub.add_option("--delay", command->delayMilliseconds,
                       "milliseconds that each answer takes (default 20)")
            ->type_name("N")
            ->check(quiet(CLI::Range(0, 10000)));
        addVerbose(sub, command->trace);
        addJson(sub, command->json);
    }
#endif

    const Arguments& arguments_;
    CLI::App app_{"Koine: one dialect for every network camera"};
    std::function<ExitCode()> action_;
};

} // namespace

ExitCode runCommandLine(const Arguments& arguments) { return CommandLine(arguments).run(); }

} // namespace koine::tool
