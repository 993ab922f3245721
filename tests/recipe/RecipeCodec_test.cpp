// Recipe lines: every command's record written and read back unchanged, the compact and the
// key=value forms agreeing, and each kind of bad line refused with a message that says what is
// wrong; recipe files name the line at fault and give no steps at all then.
#include "recipe/Recipe.h"
#include "recipe/RecipeCodec.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace qv;

namespace {

std::string Parsed(const std::string& line) {
    TRecipeStep step;
    std::string error;
    if (!ParseRecipeLine(line, step, error)) return "error: " + error;
    return FormatRecipeLine(step);
}

// A 16-bit grey frame with data from 100 to 5000, and 24-bit colour.
TImageFacts GreyFacts() {
    TImageFacts facts;
    facts.Width = 40;
    facts.Height = 30;
    facts.Kind = TImageKind::Grey16;
    facts.DataMin = 100;
    facts.DataMax = 5000;
    return facts;
}
TImageFacts ColourFacts() {
    TImageFacts facts = GreyFacts();
    facts.Kind = TImageKind::RGB24;
    return facts;
}

TEST(RecipeCodec, EveryCommandsDefaultsReadBackFromTheirLine) {
    ASSERT_EQ(RecipeCommands().size(), 23u);
    for (const TImageFacts& facts : {GreyFacts(), ColourFacts()})
        for (const auto& command : RecipeCommands()) {
            SCOPED_TRACE(std::string(command->Name));
            const TRecipeStep step{command.get(), command->Defaults(facts)};
            const std::string line = FormatRecipeLine(step);
            TRecipeStep back;
            std::string error;
            // Calibration has no default frame: its line is refused until one is given.
            if (command->Name == "calibrate") {
                EXPECT_FALSE(ParseRecipeLine(line, back, error));
                EXPECT_EQ(error, "calibrate: a dark, bias or flat frame is needed");
                continue;
            }
            ASSERT_TRUE(ParseRecipeLine(line, back, error)) << line << ": " << error;
            EXPECT_EQ(back.Command, command.get());
            EXPECT_EQ(back.Values, step.Values);
            EXPECT_EQ(FormatRecipeLine(back), line);
        }
}

// A line holds the fields it gives, in field order, whichever form it was written in.
TEST(RecipeCodec, LinesInEitherFormGiveTheKeyValueLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"levels 1000:60000:0:65535", "levels in-min=1000 in-max=60000 out-min=0 out-max=65535"},
        {"  LEVELS\tchannel=Green   in-max=200 ", "levels in-max=200 channel=green"},
        {"gamma 0.8", "gamma gamma=0.8"},
        {"median 5", "median size=5"},
        {"median type=mean", "median type=mean"},
        {"ddp 100:10:2.5:5", "ddp mid-level=100 offset=10 scale=2.5 edge=5"},
        {"pixel-math operator=divide value=-2.5", "pixel-math operator=divide value=-2.5"},
        {"histogram-equalization", "histogram-equalization"},
        {"curves red=0,10,128,200,255,255", "curves red=0,10,128,200,255,255"},
        {"lucy-richardson moffat:2:3.5:20:no",
         "lucy-richardson psf=moffat size=2 wing=3.5 iterations=20 aggressive=no"},
        {"resize 640:480:bspline", "resize width=640 height=480 kernel=bspline"},
        {"wavelet weights=1,2,3,4,500", "wavelet weights=1,2,3,4,500"},
        {"rotate -12.25", "rotate angle=-12.25"},
        {"rotate 30:lagrange", "rotate angle=30 kernel=lagrange"},
    };
    for (const auto& [line, held] : cases) EXPECT_EQ(Parsed(line), held) << line;
}

// Fields left out take what the dialog starts with on the image the step meets: for some
// commands that is the image's own range or size.
TEST(RecipeCodec, FieldsLeftOutTakeTheDialogsStartOnTheImage) {
    const std::string identity = "0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0";
    const std::tuple<const char*, TImageFacts, std::string> cases[] = {
        {"levels channel=green in-max=200", GreyFacts(),
         "levels in-min=100 in-max=200 out-min=100 out-max=5000 channel=green"},
        {"levels", ColourFacts(), "levels in-min=0 in-max=255 out-min=0 out-max=255 channel=rgb"},
        {"ddp", GreyFacts(), "ddp mid-level=2500 offset=0 scale=5000 edge=0"},
        {"ddp edge=3", ColourFacts(), "ddp mid-level=128 offset=0 scale=255 edge=3"},
        {"adaptive", GreyFacts(), "adaptive std-dev=625 threshold=1"},
        {"adaptive threshold=2", ColourFacts(), "adaptive std-dev=32 threshold=2"},
        {"custom-filter", GreyFacts(), "custom-filter kernel=" + identity},
        {"resize width=64", GreyFacts(), "resize width=64 height=30 kernel=bicubic"},
        {"median type=mean", ColourFacts(), "median size=3 type=mean"},
        {"maximum-entropy iterations=5", GreyFacts(),
         "maximum-entropy psf=gaussian size=2 wing=2.5 iterations=5 aggressive=yes"},
        {"van-cittert", GreyFacts(),
         "van-cittert psf=gaussian size=1 wing=2.5 iterations=10 aggressive=yes"},
        // A frame left out is not used, and an unused frame's name is not written.
        {R"(calibrate flat="f.fits")", GreyFacts(), R"(calibrate flat="f.fits")"},
    };
    for (const auto& [line, facts, full] : cases) {
        TRecipeStep step;
        std::string error;
        ASSERT_TRUE(ParseRecipeLine(line, step, error)) << line << ": " << error;
        EXPECT_EQ(FormatRecipeLine(ResolvedStep(step, facts)), full) << line;
    }
}

// A value that single precision cannot hold exactly is written as its float, which reads back
// to the same float: the record survives the round trip bit for bit.
TEST(RecipeCodec, SinglePrecisionFieldsRoundTripExactly) {
    TRecipeStep step;
    std::string error;
    ASSERT_TRUE(ParseRecipeLine("gamma 0.1234567891", step, error));
    EXPECT_EQ(FormatRecipeLine(step), "gamma gamma=0.12345679");
    TRecipeStep back;
    ASSERT_TRUE(ParseRecipeLine(FormatRecipeLine(step), back, error));
    EXPECT_EQ(static_cast<float>(back.Values[0][0]), 0.1234567891f);
}

// File names are quoted when written, so blanks, ':', '=', quotes and backslashes in them read
// back whole; the compact form takes them too, bare or quoted.
TEST(RecipeCodec, FileNamesReadBackWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(calibrate dark="/night/my frames/dark=1:a.fits")",
         R"(calibrate dark="/night/my frames/dark=1:a.fits")"},
        {R"(calibrate "d 1:2.fits"::flat.fits)", R"(calibrate dark="d 1:2.fits" flat="flat.fits")"},
        {R"(calibrate  flat="say \"hi\" \\ now.fits"  bias=b.fit)",
         R"(calibrate bias="b.fit" flat="say \"hi\" \\ now.fits")"},
    };
    for (const auto& [line, full] : cases) {
        EXPECT_EQ(Parsed(line), full) << line;
        EXPECT_EQ(Parsed(full), full);
    }
    TRecipeStep step;
    std::string error;
    ASSERT_TRUE(ParseRecipeLine(cases[2].first, step, error));
    EXPECT_EQ(step.Values[2].Text, R"(say "hi" \ now.fits)");
}

TEST(RecipeCodec, BadLinesSayWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"sharpen 3", "unknown command: sharpen"},
        {"gamma gama=0.8", "unknown key for gamma: gama"},
        {"gamma 0.8x", "bad value for gamma: '0.8x' is not a number"},
        {"gamma nan", "bad value for gamma: 'nan' is not a number"},
        {"gamma 20", "bad value for gamma: 20 is outside 0.1 ... 10.1"},
        {"median 5.5", "bad value for size: '5.5' is not a whole number"},
        {"median 4", "median: the size must be odd, 3 ... 11"},
        {"median 5:mode", "bad value for type: 'mode' is not one of median mean"},
        {"median 5:mean:1", "median takes 2 values, not 3"},
        {"median size 5", "'size' is not key=value"},
        {"homomorphic per-channel=maybe", "bad value for per-channel: 'maybe' is not yes or no"},
        {"convolution kernel=1,2,1", "bad value for kernel: 25 numbers are needed, not 3"},
        {"curves red=0,0,255", "bad value for red: numbers come in groups of 2"},
        {"curves red=0,0,128,10,64,20,255,255",
         "curves: a curve's inputs must not fall from point to point"},
        {"convolution kernel=0,0,0,0,0,0,0,0,0,0,0,0,20000,0,0,0,0,0,0,0,0,0,0,0,0",
         "bad value for kernel: 20000 is outside -16383 ... 16383"},
        {R"(calibrate dark="my dark.fits)", R"(bad value for dark: the quote is not closed: "my dark.fits)"},
        {R"(calibrate dark="a"b)", R"(bad value for dark: text after the closing quote: "a"b)"},
        {R"(calibrate dark="")", "calibrate: a dark, bias or flat frame is needed"},
    };
    for (const auto& [line, message] : cases) EXPECT_EQ(Parsed(line), "error: " + std::string(message)) << line;
}

TEST(Recipe, CommentsAndBlankLinesAreSkippedAndABadLineIsNamed) {
    const TRecipe good = ReadRecipe("# stretch\n\nlevels 1000:60000:0:65535  # black point\n"
                                    "  gamma 0.8\r\nmedian 5\n",
                                    "stretch.qvr");
    ASSERT_TRUE(good.Ok()) << good.Error;
    ASSERT_EQ(good.Steps.size(), 3u);
    EXPECT_EQ(good.Steps[1].Command->Name, "gamma");

    const TRecipe bad = ReadRecipe("levels 1000:60000:0:65535\n# ok\n\ngamma gama=0.8\nmedian 5\n",
                                   "night.qvr");
    EXPECT_EQ(bad.Error, "night.qvr:4: unknown key for gamma: gama");
    EXPECT_TRUE(bad.Steps.empty());

    EXPECT_EQ(ReadRecipeFile("/nonexistent/x.qvr").Error,
              "/nonexistent/x.qvr cannot be read: No such file or directory");
}

// A bad value is echoed by its first line, cut at 200 bytes (never inside a UTF-8 character),
// with control characters shown as '?': a megabyte of junk gives a line, not a megabyte.
TEST(RecipeCodec, BadValuesAreEchoedShort) {
    const std::string x200(200, 'x'), x199(199, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {"gamma " + std::string(1 << 20, 'x'), "bad value for gamma: '" + x200 + "...' is not a number"},
        {"gamma " + x200, "bad value for gamma: '" + x200 + "' is not a number"},
        {"gamma " + x199 + "\xc3\xa9", "bad value for gamma: '" + x199 + "...' is not a number"},
        {"gamma 0.8x\nsecond\nthird", "bad value for gamma: '0.8x...' is not a number"},
        {"gamma 0.8\x1b[2J\x7f", "bad value for gamma: '0.8?[2J?' is not a number"},
        {std::string(1 << 20, 'y'), "unknown command: " + std::string(200, 'y') + "..."},
        {"median 5:" + std::string(300, 'z'),
         "bad value for type: '" + std::string(200, 'z') + "...' is not one of median mean"},
        {"calibrate dark=\"" + x200, "bad value for dark: the quote is not closed: \"" + x199 + "..."},
    };
    for (const auto& [line, message] : cases)
        EXPECT_EQ(Parsed(line), "error: " + message) << line.substr(0, 40);

    // The recipe's error names the line as before.
    const std::string twenty = "20." + std::string(1 << 20, '0');
    const TRecipe bad = ReadRecipe("gamma 0.8\ngamma " + twenty + "\n", "big.qvr");
    EXPECT_EQ(bad.Error,
              "big.qvr:2: bad value for gamma: " + twenty.substr(0, 200) + "... is outside 0.1 ... 10.1");
}

TEST(Recipe, ParsingAloneReadsNoFileTheLinesName) {
    const std::string text = "median 5\ncalibrate dark=\"/nonexistent/dark.fits\"\n";
    const TRecipe parsed = ParseRecipe(text, "cal.qvr");
    ASSERT_TRUE(parsed.Ok()) << parsed.Error;
    ASSERT_EQ(parsed.Steps.size(), 2u);
    EXPECT_EQ(parsed.Steps[1].Values[0].Text, "/nonexistent/dark.fits");
    EXPECT_EQ(parsed.Steps[1].Inputs, nullptr);

    const TRecipe read = ReadRecipe(text, "cal.qvr");
    EXPECT_EQ(read.Error.rfind("cal.qvr:2: calibrate: ", 0), 0u) << read.Error;
    EXPECT_TRUE(read.Steps.empty());
    EXPECT_EQ(ParseRecipe("median 5\nmedian size=x\n", "m.qvr").Error,
              "m.qvr:2: bad value for size: 'x' is not a number");
}

} // namespace
