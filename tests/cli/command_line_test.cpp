/*
 * Checks the plain values that the wordlark command and a running instance exchange, without
 * starting a program. Tables of cases drive CommandLine::parse, then the one-line texts of
 * InstanceRequest and InstanceReply, where text() writes a line and parse() must give the same
 * value back or refuse it. The later tests check that both ends compute the same socket path and
 * that the display server is told from two strings. The row for each failure is named by
 * SCOPED_TRACE.
 */
#include "command_line.h"
#include "desktop_platform.h"
#include "instance_client.h"
#include "instance_reply.h"
#include "scoped_environment.h"
#include "single_instance_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace wordlark {
namespace {

using Action = CommandLine::Action;
using Command = InstanceRequest::Command;
using testing::HasSubstr;

// The keyword defaults to empty, so rows for options that take none can leave it out and still
// have it checked.
struct ValidCase {
    std::vector<std::string> arguments;
    Action action;
    Command command;
    std::string keyword = {};
};

// All four results are compared in every row. An action other than a command still expects
// Command::open, which is the value left in place when no option chose another.
TEST(CommandLineTest, UnderstoodArguments)
{
    // A keyword of 1024 bytes is the longest accepted; the next test refuses 1025. A single space
    // passes here, while an empty word is refused there as a missing keyword.
    const ValidCase cases[] = {
        {{}, Action::run, Command::open},
        {{"--open"}, Action::command, Command::open},
        {{"--settings"}, Action::command, Command::settings},
        {{"--quit"}, Action::command, Command::quit},
        {{"--bind-gnome-shortcut"}, Action::bindGnomeShortcut, Command::open},
        {{"--unbind-gnome-shortcut"}, Action::unbindGnomeShortcut, Command::open},
        {{"--version"}, Action::version, Command::open},
        {{"--help"}, Action::help, Command::open},
        {{"-h"}, Action::help, Command::open},
        {{"--paste", "greeting"}, Action::command, Command::paste, "greeting"},
        {{"--new", "review/new one"}, Action::command, Command::newPrompt, "review/new one"},
        // The word after the option is the keyword, whatever it looks like.
        {{"--paste", "--open"}, Action::command, Command::paste, "--open"},
        {{"--paste", " "}, Action::command, Command::paste, " "},
        {{"--new", std::string(1024, 'k')},
         Action::command,
         Command::newPrompt,
         std::string(1024, 'k')},
    };
    // The names bind to the members of ValidCase by position, so reordering the struct would
    // silently change what each name means.
    for (const auto& [arguments, action, command, keyword] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CommandLine parsed = CommandLine::parse(arguments);
        EXPECT_EQ(parsed.action, action);
        EXPECT_EQ(parsed.command, command);
        EXPECT_EQ(parsed.keyword, keyword);
        EXPECT_EQ(parsed.error, "");
    }
}

struct InvalidCase {
    std::vector<std::string> arguments;
    std::string named; // what the error must quote
};

// Besides the refused word, each error must point to --help and stay on one line.
TEST(CommandLineTest, RefusedArgumentsNameTheFirstOneNotUnderstood)
{
    // The rows fix which complaint wins. With --open --quit --bogus the error names --bogus,
    // although --quit is already one option too many. With --open --paste the lacking keyword is
    // reported before the surplus option. In --paste a --open the word a is used up as the
    // keyword, so --open is the surplus one.
    const InvalidCase cases[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"open"}, "'open'"},
        {{"-"}, "'-'"},
        {{""}, "''"},
        {{"--OPEN"}, "'--OPEN'"},
        {{"--open="}, "'--open='"},
        // An unknown word wins over a surplus option, wherever it stands.
        {{"--bogus", "--open"}, "'--bogus'"},
        {{"--open", "--bogus"}, "'--bogus'"},
        {{"--open", "--quit", "--bogus"}, "'--bogus'"},
        // Two options that are each fine: the second is refused.
        {{"--open", "--quit"}, "'--quit'"},
        {{"--open", "--open"}, "'--open'"},
        {{"--help", "--version"}, "'--version'"},
        {{"--bind-gnome-shortcut", "--open"}, "'--open'"},
        {{"--bind-gnome"}, "'--bind-gnome'"},
        {{"--paste"}, "'--paste' needs a keyword"},
        {{"--new", ""}, "'--new' needs a keyword"},
        {{"--open", "--paste"}, "'--paste' needs a keyword"},
        {{"--paste", "a", "--open"}, "'--open'"},
        {{"--paste", "a", "b"}, "unknown option 'b'"},
        {{"--new", std::string(1025, 'k')}, "longer than 1024 bytes"},
    };
    for (const auto& [arguments, named] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CommandLine parsed = CommandLine::parse(arguments);
        EXPECT_EQ(parsed.action, Action::invalid);
        // Only a part of the message is matched, so its wording may change as long as the quoted
        // word or limit stays.
        EXPECT_THAT(parsed.error, HasSubstr(named));
        EXPECT_THAT(parsed.error, HasSubstr("--help"));
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

TEST(InstanceRequestTest, TheActivationTokenTravelsWithWhatShowsAWindow)
{
    // 200 characters is the longest token that is sent; the checks below use 201 to fall just
    // outside.
    const std::string longest(200, 'k');
    struct Case {
        InstanceRequest request;
        std::string line;
    };
    for (const Case& row : {
             Case{{Command::open, {}, {}}, "open\n"},
             Case{{Command::open, "sway-1a2b/c_3:4.5", {}}, "open sway-1a2b/c_3:4.5\n"},
             Case{{Command::settings, "t", {}}, "settings t\n"},
             Case{{Command::open, longest, {}}, "open " + longest + "\n"},
         }) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(row.request.text(), row.line);
        // A refused line would compare unequal to the request, so this also checks that parse
        // accepts what text() wrote.
        EXPECT_EQ(InstanceRequest::parse(row.line), row.request);
    }
    // Nothing that is not a token is sent as one; quit shows no window.
    for (const std::string& token : {std::string(201, 'k'), std::string("two words"),
                                     std::string("line\nbreak"), std::string("caf\xc3\xa9")})
        EXPECT_EQ((InstanceRequest{Command::open, token, {}}.text()), "open\n");
    // Writer and reader differ on purpose in strictness: text() leaves out a token it may not send
    // and still sends the command, while parse refuses the whole line if it holds such a token.
    EXPECT_EQ((InstanceRequest{Command::quit, "t", {}}.text()), "quit\n");
    EXPECT_FALSE(InstanceRequest::parse("open " + std::string(201, 'k') + "\n"));
    EXPECT_FALSE(InstanceRequest::parse("quit t\n"));
    EXPECT_FALSE(InstanceRequest::parse("open \n"));
    // The command has to match as a whole word; ending in "open" is not enough.
    EXPECT_FALSE(InstanceRequest::parse("reopen\n"));
    EXPECT_FALSE(InstanceRequest::parse(""));
}

// Spaces separate the parts of a line, so those inside a keyword are written as %20. A slash stays
// as it is: "review/daily report" becomes "review/daily%20report", and the token can follow after
// a plain space.
TEST(InstanceRequestTest, TheKeywordTravelsEscapedBeforeTheToken)
{
    struct Case {
        InstanceRequest request;
        std::string line;
    };
    // The longest keyword, each of its bytes escaped, still fits a line.
    const std::string longest(InstanceRequest::maximumKeywordLength, '\xff');
    // Every 0xFF byte takes three characters, so this is three times as long as the keyword, the
    // worst case for the line length.
    std::string longestEscaped;
    for (std::size_t i = 0; i < longest.size(); ++i)
        longestEscaped += "%FF";
    for (const Case& row : {
             Case{{Command::paste, {}, "greeting"}, "paste greeting\n"},
             Case{{Command::paste, "tok", "review/daily report"},
                  "paste review/daily%20report tok\n"},
             Case{{Command::newPrompt, {}, "caf\xc3\xa9 100%\n\t"},
                  "new caf%C3%A9%20100%25%0A%09\n"},
             Case{{Command::newPrompt, {}, " "}, "new %20\n"},
             Case{{Command::paste, std::string(200, 't'), longest},
                  "paste " + longestEscaped + " " + std::string(200, 't') + "\n"},
         }) {
        SCOPED_TRACE(row.line);
        const std::string text = row.request.text();
        EXPECT_EQ(text, row.line);
        // The limit does not count the newline, hence the one added. The longest row has 6
        // characters for "paste ", the tripled keyword, a space, 200 for the token and the
        // newline.
        EXPECT_LE(text.size(), InstanceRequest::maximumLineLength + 1);
        EXPECT_EQ(InstanceRequest::parse(text), row.request);
    }
    // New may show the panel for a moment (on Wayland), quit shows nothing.
    EXPECT_EQ((InstanceRequest{Command::newPrompt, "tok", "x"}.text()), "new x tok\n");
    // Refused in turn are a keyword that is absent, words beyond the token, escapes that are not
    // hex or are cut short, a raw byte outside ASCII, and a keyword one byte over the limit.
    for (const std::string& line : std::vector<std::string>{
             "paste\n", "paste \n", "new\n", "paste a b c\n", "new a tok more\n", "paste %zz\n",
             "paste %4\n", "paste a%\n", "paste caf\xc3\xa9\n",
             "paste " + std::string(InstanceRequest::maximumKeywordLength + 1, 'k') + "\n"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(InstanceRequest::parse(line));
    }
    // Here %2e%2E decodes to two dots. Parsing only undoes the escaping; whether the keyword may
    // name a prompt is not decided at this step.
    EXPECT_EQ(InstanceRequest::parse("paste %2e%2E/x\n")->keyword, "../x") << "lower-case hex too";
    // The commands that carry a keyword get a reply; open does not.
    EXPECT_TRUE(InstanceRequest::isAnswered(Command::paste));
    EXPECT_TRUE(InstanceRequest::isAnswered(Command::newPrompt));
    EXPECT_FALSE(InstanceRequest::isAnswered(Command::open));
}

TEST(InstanceReplyTest, SuccessAndTheMessageComeBackWhole)
{
    for (const InstanceReply& reply : {
             InstanceReply{true, "Pasted: greeting.md"},
             InstanceReply{false, "No prompt found: x in /home/u/Documents/prompts"},
             InstanceReply{false, "line one\nline two 100%"},
             InstanceReply{true, ""},
         }) {
        SCOPED_TRACE(reply.message);
        EXPECT_EQ(InstanceReply::parse(reply.text()), reply);
        // The first newline being the last character proves there is exactly one, even for the
        // message that contains a newline itself, since that one is escaped.
        EXPECT_EQ(reply.text().find('\n'), reply.text().size() - 1) << "one line";
    }
    EXPECT_EQ((InstanceReply{true, "Pasted: a b"}.text()), "ok Pasted:%20a%20b\n");
    EXPECT_EQ((InstanceReply{false, ""}.text()), "failed\n");
    // In turn: no closing newline, an unknown first word, a space with no message after it, an
    // unescaped space inside the message, a broken escape, and nothing at all.
    for (const char* line : {"ok", "yes\n", "ok \n", "failed a b\n", "ok %g0\n", ""})
        EXPECT_FALSE(InstanceReply::parse(line)) << line;
}

// The command and the running instance find the socket by one rule.
TEST(InstanceSocketPathTest, TheRuntimeFolderElseAPrivateFolderInTheTemporaryOne)
{
    // The user id goes into the folder name, so users sharing one temporary folder get different
    // sockets.
    const std::string user = std::to_string(::geteuid());
    struct Case {
        std::optional<std::string> runtime;
        std::optional<std::string> temporary;
        std::string path;
    };
    // An empty optional stands for an unset variable and "" for one set to nothing; both fall
    // through to the next choice. In the last row the path is tidied first: the double slash and
    // the dot go, and x is cancelled by the two dots after it, which leaves /var/tmp.
    for (const Case& row : {
             Case{"/run/user/7", "/var/tmp", "/run/user/7/wordlark.socket"},
             // Only an absolute runtime folder counts.
             Case{"run/user/7", {}, "/tmp/wordlark-" + user + "/wordlark.socket"},
             Case{"", {}, "/tmp/wordlark-" + user + "/wordlark.socket"},
             Case{{}, "", "/tmp/wordlark-" + user + "/wordlark.socket"},
             Case{{}, "/var/tmp", "/var/tmp/wordlark-" + user + "/wordlark.socket"},
             Case{{}, "/var//tmp/./x/../", "/var/tmp/wordlark-" + user + "/wordlark.socket"},
         }) {
        SCOPED_TRACE(row.runtime.value_or("(unset)") + " " + row.temporary.value_or("(unset)"));
        const test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", row.runtime);
        const test::ScopedEnvironment temporary("TMPDIR", row.temporary);
        // The first path is the one the command uses, the second the one the instance listens on.
        // If they differed, the command would not find the instance.
        EXPECT_EQ(InstanceClient::defaultSocketPath(), row.path);
        EXPECT_EQ(SingleInstanceService::defaultSocketPath().toStdString(), row.path);
    }
}

TEST(DesktopPlatformTest, TellsAWaylandSessionFromTheEnvironment)
{
    using Session = DisplayServer;
    struct Case {
        const char* waylandDisplay;
        const char* sessionType;
        Session session;
    };
    // Either sign of Wayland is enough: a display name wins over a session type of x11, and the
    // type alone will do without a display. With neither, even for tty or two empty strings, the
    // answer is X11.
    for (const Case& row : {
             Case{"", "", Session::x11},
             Case{"", "x11", Session::x11},
             Case{"", "tty", Session::x11},
             Case{"wayland-0", "", Session::wayland},
             Case{"wayland-0", "x11", Session::wayland},
             Case{"", "wayland", Session::wayland},
         }) {
        SCOPED_TRACE(std::string(row.waylandDisplay) + "/" + row.sessionType);
        EXPECT_EQ(DesktopPlatform::sessionFrom(row.waylandDisplay, row.sessionType), row.session);
    }
}

} // namespace
} // namespace wordlark
