// The metadata pack: EXIF in two passes, IPTC by the views' tag names, the comment; rewriting a
// JPEG with a new comment or IPTC record, its picture untouched, atomically, its date kept.
#include "core/ImgData.h"
#include "core/IptcFields.h"
#include "peripherals/MetadataFiles.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
namespace fs = std::filesystem;

namespace {

// Reads metadata from JPEGs made in a temporary folder, rewrites their comment or IPTC record, and
// checks both the file and the TimgData object that did the work. Most tests start from FullJpeg,
// which writes a file with the three kinds of metadata and loads it into the fixture's Data.
// Updates are then checked through TReadBack, which looks at the file apart from Data, and through
// Data's own accessors, since a successful update must change both and a failed one neither.
// HasRow looks for a row by its data text alone.
bool HasRow(const std::vector<TExifEntry>& rows, const std::string& data) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const TExifEntry& e) { return e.Data == data; });
}

class ImgDataTest : public ::testing::Test {
protected:
    // A JPEG with EXIF, IPTC and a comment, and the pack's reading of it.
    std::string FullJpeg() {
        const std::string name = Files.File("full.jpg");
        // The JPEG must exist before the Put calls, which add to it.
        MakeJpeg(name);
        PutExif(name);
        PutIptc(name);
        PutComment(name, "First light");
        // EXPECT and not ASSERT, because this function returns a value.
        EXPECT_TRUE(Data.ReadFile(name));
        return name;
    }
    // Sets a file's modification time to a day long past.
    static fs::file_time_type SetOldTime(const std::string& name) {
        // 400 days back, so that a kept date and the time of a new write cannot be confused.
        const auto old = fs::last_write_time(name) - std::chrono::hours(24 * 400);
        fs::last_write_time(name, old);
        return old;
    }

    // GoogleTest builds a new fixture for each test, so neither files nor metadata carry over.
    TTempDir Files;
    TimgData Data;
};

} // namespace

TEST_F(ImgDataTest, ReadsExifInTwoPassesIptcByTagNameAndTheComment) {
    FullJpeg();
    EXPECT_TRUE(Data.HasExif());
    EXPECT_TRUE(Data.HasIptc());
    EXPECT_TRUE(Data.HasComment());

    const auto standard = Data.ExifTags(TExifPass::Standard);
    const auto maker = Data.ExifTags(TExifPass::MakerSpecific);
    EXPECT_TRUE(HasRow(standard, "Canon EOS Test"));
    EXPECT_TRUE(HasRow(standard, "1/60 s")); // the interpreted value, not "1/60"
    // The owner's name is a Canon maker tag and the model a standard one; each may show up in its
    // own pass only.
    EXPECT_FALSE(HasRow(standard, "Vera Rubin"));
    EXPECT_TRUE(HasRow(maker, "Vera Rubin"));
    EXPECT_FALSE(HasRow(maker, "Canon EOS Test"));
    for (const auto& rows : {standard, maker})
        for (const TExifEntry& e : rows)
            EXPECT_FALSE(e.Description.empty()) << e.Data;

    EXPECT_EQ(Data.Comment(), "First light");
    EXPECT_EQ(Data.Iptc("ImageCaption"), "Andromeda galaxy\nfrom the roof");
    // A repeated field comes back as one text with a line per value.
    EXPECT_EQ(Data.Iptc("Keywords"), "M31\nGalaxy");
    EXPECT_EQ(Data.Iptc("DateCreated"), "20030415"); // the stored form
    EXPECT_EQ(Data.Iptc("City"), "Tucson");
    // A field the file lacks and a tag that does not exist both give an empty text, so callers
    // cannot tell them apart by the result.
    EXPECT_EQ(Data.Iptc("Byline"), "");
    EXPECT_EQ(Data.Iptc("NoSuchTag"), "");
}

TEST_F(ImgDataTest, AJpegWithoutMetadataHasNone) {
    const std::string name = Files.File("plain.jpg");
    MakeJpeg(name);
    PutComment(name, "only a comment");
    // False means neither EXIF nor IPTC was found, not that reading failed: the comment has been
    // loaded all the same.
    EXPECT_FALSE(Data.ReadFile(name));
    EXPECT_FALSE(Data.HasExif());
    EXPECT_FALSE(Data.HasIptc());
    EXPECT_TRUE(Data.HasComment());
    EXPECT_TRUE(Data.ExifTags(TExifPass::Standard).empty());
    Data.Clear();
    EXPECT_FALSE(Data.HasComment());
}

TEST_F(ImgDataTest, NewCommentIsWrittenWithEverythingElseKept) {
    const std::string name = FullJpeg();
    const std::string before = ReadAll(name);
    // Must follow FullJpeg, whose writes would set the time anew.
    const auto old = SetOldTime(name);
    std::string reason;
    ASSERT_TRUE(Data.UpdateComment(name, "Second light\nwith clouds", true, reason)) << reason;

    const TReadBack file(name);
    EXPECT_EQ(file.Comment, "Second light\nwith clouds");
    EXPECT_EQ(file.ExifText("Exif.Canon.OwnerName"), "Vera Rubin");
    EXPECT_EQ(file.Values("Iptc.Application2.Keywords"),
              (std::vector<std::string>{"M31", "Galaxy"}));
    // The compressed picture data must be the same bytes, which shows that the picture was not
    // decoded and encoded again.
    EXPECT_EQ(ScanData(ReadAll(name)), ScanData(before));
    // Guards the comparison above, which two empty results would also pass.
    EXPECT_FALSE(ScanData(before).empty());
    EXPECT_EQ(fs::last_write_time(name), old);
    // The object shows the new comment without another ReadFile.
    EXPECT_EQ(Data.Comment(), "Second light\nwith clouds");

    // Without keeping the date the file is as new as the write; an empty comment removes it.
    ASSERT_TRUE(Data.UpdateComment(name, "", false, reason)) << reason;
    EXPECT_GT(fs::last_write_time(name), old);
    EXPECT_EQ(TReadBack(name).Comment, "");
    EXPECT_FALSE(Data.HasComment());
}

TEST_F(ImgDataTest, IptcFieldsAreWrittenByTagNameAndReadBackByExiv2) {
    const std::string name = FullJpeg();
    const std::string before = ReadAll(name);
    const auto old = SetOldTime(name);
    // Keys are the views' tag names, which can differ from Exiv2's: ImageCaption is stored as
    // Caption and LocationName as CountryName.
    const TIptcValues values{
        {"Copyright", "(c) 2026 Tallowmere"},
        {"Keywords", "Nebula\r\n\nM42\n"}, // one value per non-empty line
        {"ImageCaption", "Orion\nin winter"},
        {"DateCreated", "20030415"},
        {"City", ""}, // removed
        {"LocationName", "Chile"},
        {"Byline", "Ana Núñez"},
    };
    std::string reason;
    ASSERT_TRUE(Data.UpdateIptc(name, values, true, reason)) << reason;

    const TReadBack file(name);
    EXPECT_EQ(file.Values("Iptc.Application2.Copyright"),
              std::vector<std::string>{"(c) 2026 Tallowmere"});
    // Splitting gives Nebula, an empty line and M42; the empty one is dropped.
    EXPECT_EQ(file.Values("Iptc.Application2.Keywords"),
              (std::vector<std::string>{"Nebula", "M42"}));
    EXPECT_EQ(file.Values("Iptc.Application2.Caption"),
              std::vector<std::string>{"Orion\nin winter"});
    // Exiv2 prints the date with hyphens, whereas Data returns the stored 20030415.
    EXPECT_EQ(file.Values("Iptc.Application2.DateCreated"), std::vector<std::string>{"2003-04-15"});
    // FullJpeg had set the city to Tucson, so the empty value removed an existing entry.
    EXPECT_TRUE(file.Values("Iptc.Application2.City").empty());
    EXPECT_EQ(file.Values("Iptc.Application2.CountryName"), std::vector<std::string>{"Chile"});
    EXPECT_EQ(file.Values("Iptc.Application2.Byline"), std::vector<std::string>{"Ana Núñez"});
    // This escape sequence declares the record to be UTF-8; it is needed here for the accented
    // byline.
    EXPECT_EQ(file.Values("Iptc.Envelope.CharacterSet"), std::vector<std::string>{"\x1b%G"});
    EXPECT_EQ(file.Comment, "First light");
    EXPECT_EQ(file.ExifText("Exif.Image.Model"), "Canon EOS Test");
    EXPECT_EQ(ScanData(ReadAll(name)), ScanData(before));
    EXPECT_EQ(fs::last_write_time(name), old);

    // The holder has what the file has, and a new reading agrees.
    EXPECT_EQ(Data.Iptc("Keywords"), "Nebula\nM42");
    EXPECT_EQ(Data.Iptc("Byline"), "Ana Núñez");
    // A second object can know the values only from the file, not from what the update left in
    // memory.
    TimgData again;
    again.ReadFile(name);
    EXPECT_EQ(again.Iptc("DateCreated"), "20030415");
    EXPECT_EQ(again.Iptc("ImageCaption"), "Orion\nin winter");
}

TEST_F(ImgDataTest, AFileWithoutIptcGetsANewRecord) {
    const std::string name = Files.File("bare.jpg");
    MakeJpeg(name);
    // The result is ignored on purpose: it is false for a file without EXIF and IPTC.
    Data.ReadFile(name);
    ASSERT_FALSE(Data.HasIptc());
    std::string reason;
    ASSERT_TRUE(Data.UpdateIptc(name, {{"ObjectName", "NGC 7000"}}, false, reason)) << reason;
    EXPECT_TRUE(Data.HasIptc());
    EXPECT_EQ(TReadBack(name).Values("Iptc.Application2.ObjectName"),
              std::vector<std::string>{"NGC 7000"});
    EXPECT_TRUE(TReadBack(name).Values("Iptc.Envelope.CharacterSet").empty()); // plain ASCII
}

// Every failure leaves the file byte for byte and the holder as they were, and says why.
TEST_F(ImgDataTest, AFailedUpdateLeavesFileAndHolderAlone) {
    const std::string jpeg = FullJpeg();
    const std::string png = Files.File("picture.png");
    // A real PNG, so the refusal concerns the format and not a damaged file.
    FIBITMAP* dib = FreeImage_Allocate(8, 8, 24);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, dib, png.c_str(), 0));
    FreeImage_Unload(dib);
    const std::string missing = Files.File("missing.jpg");
    // Half of this size is the limit in the third case, too little for the rewritten JPEG, so the
    // write itself fails.
    const std::uint64_t jpegSize = fs::file_size(jpeg);

    struct TCase {
        std::string Name;
        std::uint64_t SizeLimit; // 0: none
        std::string Reason;
    };
    const TCase cases[] = {
        {png, 0, png + " is not a JPEG file."},
        {missing, 0, missing + " cannot be read: No such file or directory."},
        {jpeg, jpegSize / 2, jpeg + " cannot be saved: File too large."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string before = ReadAll(c.Name);
        std::string commentReason, iptcReason;
        {
            // The limit applies only within this block and is gone before the checks below; it is
            // a pointer because the first two cases set none.
            std::unique_ptr<TFileSizeLimit> limit;
            if (c.SizeLimit) limit = std::make_unique<TFileSizeLimit>(c.SizeLimit);
            EXPECT_FALSE(Data.UpdateComment(c.Name, "lost", false, commentReason));
            EXPECT_FALSE(Data.UpdateIptc(c.Name, {{"City", "lost"}}, false, iptcReason));
        }
        EXPECT_EQ(commentReason, c.Reason);
        EXPECT_EQ(iptcReason, c.Reason);
        EXPECT_EQ(ReadAll(c.Name), before);
        // Data still holds what it read from full.jpg, also when the update named another file.
        EXPECT_EQ(Data.Comment(), "First light");
        EXPECT_EQ(Data.Iptc("City"), "Tucson");
    }
    // No half-written file is left beside them.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Files.Path()))
        left.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    // The exact list also shows that the failed updates did not create missing.jpg.
    EXPECT_EQ(left, (std::vector<std::string>{"full.jpg", "picture.png"}));
    std::string reason;
    // A tag name missing from the table is refused with a reason, even on a JPEG that could be
    // written.
    EXPECT_FALSE(Data.UpdateIptc(jpeg, {{"Nickname", "x"}}, false, reason));
    EXPECT_EQ(reason, "Unknown IPTC field: Nickname.");
}

TEST(IptcFields, TagNamesAreUniqueAndNameRealExiv2Keys) {
    for (std::size_t i = 0; i < IptcFields.size(); ++i) {
        // Exiv2's key constructor throws for a name it does not know, so a misspelt key in the
        // table fails here.
        EXPECT_NO_THROW(Exiv2::IptcKey(std::string(IptcFields[i].Key))) << IptcFields[i].Tag;
        EXPECT_EQ(IptcKeyOf(IptcFields[i].Tag), IptcFields[i].Key);
        // Comparing with the earlier entries only covers each pair once.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(IptcFields[i].Tag, IptcFields[j].Tag);
    }
}
