// The file properties' own texts, and the text rules of metadata blocks.
#include "core/MetadataText.h"
#include "peripherals/FileFacts.h"

#include <gtest/gtest.h>

using namespace qv;

// Checks the texts of the file properties and the helpers that decode and split metadata text,
// with tables of inputs and expected results. Sizes are divided by 1024 and rounded to one
// decimal, ties to even, with the exact byte count beside them.
TEST(FileFacts, SizeTextInKilobytesWithOneDecimalAndInBytes) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {1536, "1.5KB (1536 bytes)"},
        {12800, "12.5KB (12800 bytes)"},
        {0, "0.0KB (0 bytes)"},
        {256, "0.2KB (256 bytes)"},   // 0.25: an exact tie goes to the even digit
        {768, "0.8KB (768 bytes)"},   // 0.75
        {1000, "1.0KB (1000 bytes)"}, // 0.977
        {5'000'000'000, "4882812.5KB (5000000000 bytes)"},
        {18'446'744'073'709'551'615u, "18014398509481984.0KB (18446744073709551615 bytes)"},
    };
    // The largest 64-bit count shows that the byte figure is not passed through a double, which
    // would round it.
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FileSizeText(bytes), text) << bytes;
}

TEST(FileFacts, NameAndFolderParts) {
    // The folder keeps its final slash, so folder and name joined give back the input.
    const struct {
        const char* Name;
        const char* File;
        const char* Folder;
    } cases[] = {
        {"/data/sky/m31.jpg", "m31.jpg", "/data/sky/"},
        {"/m31.fit", "m31.fit", "/"},
        {"m31.fit", "m31.fit", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNamePart(c.Name), c.File);
        EXPECT_EQ(FolderPart(c.Name), c.Folder);
    }
}

TEST(MetadataText, Utf8IsKeptAndAnythingElseReadAsLatin1) {
    // In the fallback a byte from 0x80 up becomes two: 0xC0 turns into C3 80.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"Núñez", "Núñez"},
        {"N\xFA\xF1"
         "ez",
         "Núñez"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},             // overlong '/' is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"}, // a surrogate is not either
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},             // cut short
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(TextAsUtf8(bytes), text);
    EXPECT_TRUE(IsAscii("Orion 42"));
    EXPECT_FALSE(IsAscii("Núñez"));
}

TEST(MetadataText, LinesEndAtAnyLineBreak) {
    using TLines = std::vector<std::string>;
    // CR followed by LF is one break, not two.
    EXPECT_EQ(TextLines("a\nb\r\nc\rd"), (TLines{"a", "b", "c", "d"}));
    // A final break closes the last line without opening an empty one; an empty line in between is
    // kept.
    EXPECT_EQ(TextLines("a\n\nb\n"), (TLines{"a", "", "b"}));
    // Empty text has no lines, not one empty line.
    EXPECT_EQ(TextLines(""), TLines{});
}
