/*
 * Checks that PromptReader returns the text of a regular UTF-8 file and answers anything else with
 * a PromptReadError. The tests put real files, links and pipes into a TemporaryFolder, call read
 * and look at which alternative the result holds. Text comes back byte for byte except for one
 * leading byte-order mark, and refusals cover size, encoding, kind of file, permissions and paths
 * that hold a NUL.
 */
#include "prompt_reader.h"
#include "temporary_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::TemporaryFolder;

// Tells a refusal from a text without looking at the reason; the size test compares the error
// itself instead.
bool couldNotRead(const PromptReader::Result& result)
{
    return std::holds_alternative<PromptReadError>(result);
}

// bytes goes into the file and text is what read must return. The two differ only in the rows that
// start with a byte-order mark.
struct ContentCase {
    std::string bytes;
    std::string text;
};

class PromptReaderContent : public testing::TestWithParam<ContentCase> {};

TEST_P(PromptReaderContent, ReturnsTheWholeTextUnchanged)
{
    const TemporaryFolder folder;
    const auto file = folder.write("prompt.md", GetParam().bytes);

    const auto result = PromptReader().read(file);

    // Fatal, because std::get on the next line would throw if the result held an error.
    ASSERT_FALSE(couldNotRead(result));
    EXPECT_EQ(std::get<std::string>(result), GetParam().text);
}

// The s suffix on the NUL row keeps the whole literal; a plain one would end at the NUL and test
// only "nul".
INSTANTIATE_TEST_SUITE_P(Cases, PromptReaderContent,
                         testing::Values(ContentCase{"", ""}, ContentCase{"Hello\n", "Hello\n"},
                                         ContentCase{"  padded\t\n\n", "  padded\t\n\n"},
                                         ContentCase{"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
                                         ContentCase{
                                             "Gr\u00FC\u00DFe, \u65E5\u672C \U0001F642\u2028",
                                             "Gr\u00FC\u00DFe, \u65E5\u672C \U0001F642\u2028"},
                                         ContentCase{"nul\0inside"s, "nul\0inside"s},
                                         // A leading byte-order mark is dropped, any other kept.
                                         ContentCase{"\xEF\xBB\xBFHello", "Hello"},
                                         ContentCase{"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
                                         ContentCase{"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"}));

// Up to the limit a file is read whole, byte for byte; above it the reader
// refuses with the size it found, without reading the file whole.
TEST(PromptReader, AFileAboveTheSizeLimitIsRefusedWithItsSize)
{
    const TemporaryFolder folder;
    const std::string atLimit(PromptReader::sizeLimit, 'a');
    const auto exact = PromptReader().read(folder.write("limit.txt", atLimit));
    ASSERT_TRUE(std::holds_alternative<std::string>(exact));
    EXPECT_EQ(std::get<std::string>(exact), atLimit);

    const std::string oneMore(PromptReader::sizeLimit + 1, 'a');
    EXPECT_EQ(PromptReader().read(folder.write("over.txt", oneMore)),
              PromptReader::Result(PromptReadError::tooLarge(PromptReader::sizeLimit + 1)));

    // A sparse file of 200 MB is refused by its size alone.
    const auto huge = folder.path() / "huge.txt";
    // Lengthens the empty file to 200,000,000 bytes without writing them, so the test takes hardly
    // any disk space. The check is fatal because a file left empty would be read without an error.
    ASSERT_EQ(::truncate(folder.write("huge.txt", "").c_str(), 200'000'000), 0);
    EXPECT_EQ(PromptReader().read(huge),
              PromptReader::Result(PromptReadError::tooLarge(200'000'000)));
}

TEST(PromptReader, ReadsALargeFileCompletely)
{
    const TemporaryFolder folder;
    std::string text;
    // The numbered lines differ from one another, so a lost, repeated or swapped block would
    // change the text. The size has to stay within PromptReader::sizeLimit, or the file would be
    // refused.
    for (int i = 0; text.size() < 3'000'000; ++i)
        text += "line " + std::to_string(i) + " \u00E9t\u00E9\n";
    const auto file = folder.write("large.txt", text);

    const auto result = PromptReader().read(file);

    ASSERT_FALSE(couldNotRead(result));
    // Compared inside EXPECT_TRUE so that a failure does not print both texts, some three million
    // bytes each.
    EXPECT_TRUE(std::get<std::string>(result) == text);
}

TEST(PromptReader, RefusesBytesThatAreNotUtf8)
{
    const TemporaryFolder folder;
    // The first literal is split because the "e" would otherwise be read as another hex digit of
    // \xDF. Of the others, E2 82 lacks its third byte, C0 AF is a two-byte spelling of "/", ED A0
    // 80 encodes U+D800 and F4 90 80 80 encodes U+110000, one past the last code point.
    for (const std::string& bytes : {"Gr\xFC\xDF"s + "e aus K\xF6ln"s, // Latin-1
                                     "cut short \xE2\x82"s, "overlong \xC0\xAF"s,
                                     "surrogate \xED\xA0\x80"s, "too high \xF4\x90\x80\x80"s}) {
        EXPECT_TRUE(couldNotRead(PromptReader().read(folder.write("prompt.txt", bytes)))) << bytes;
    }
}

TEST(PromptReader, ReadsARegularFileThroughALink)
{
    const TemporaryFolder folder;
    folder.write("real.md", "linked text");
    fs::create_symlink(folder.path() / "real.md", folder.path() / "link.md");

    const auto result = PromptReader().read(folder.path() / "link.md");

    ASSERT_FALSE(couldNotRead(result));
    EXPECT_EQ(std::get<std::string>(result), "linked text");
}

// Each of these would block or read without end if it were opened and read
// like a file; the test finishing at all is half of what it checks.
TEST(PromptReader, RefusesEverythingButRegularFilesAtOnce)
{
    const TemporaryFolder folder;
    const fs::path pipe = folder.path() / "pipe.md";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, folder.path() / "pipe-link.md");
    fs::create_symlink("/dev/zero", folder.path() / "zero.md");
    fs::create_symlink(folder.path() / "absent.md", folder.path() / "dangling.md");
    folder.makeFolder("folder.md");

    // The links show that the kind is judged at the target, not at the link. /dev/null ends at
    // once, so if it were read it would pass for an empty prompt.
    for (const fs::path& location :
         {pipe, folder.path() / "pipe-link.md", folder.path() / "zero.md", fs::path("/dev/zero"),
          fs::path("/dev/null"), folder.path() / "dangling.md", folder.path() / "folder.md",
          folder.path() / "absent.md", folder.path()}) {
        EXPECT_TRUE(couldNotRead(PromptReader().read(location))) << location;
    }
}

TEST(PromptReader, RefusesAPathWithANulByte)
{
    const TemporaryFolder folder;
    folder.write("a", "not a prompt");
    // System calls take a path only up to its first NUL, so this one would open the readable file
    // "a". The refusal therefore has to come from looking at the path itself.
    const fs::path withNul = folder.path().string() + "/a"s + "\0.md"s;

    EXPECT_TRUE(couldNotRead(PromptReader().read(withNul)));
}

TEST(PromptReader, RefusesAFileWithoutReadPermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const TemporaryFolder folder;
    const auto file = folder.write("secret.md", "text");
    // The file stays a regular one with valid text, so only the failure to open it can lead to the
    // refusal.
    fs::permissions(file, fs::perms::none);

    EXPECT_TRUE(couldNotRead(PromptReader().read(file)));
}

} // namespace
} // namespace wordlark
