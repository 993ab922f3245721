// The batch program end to end: files found from patterns and folders, each processed by the
// recipe's commands exactly as running them one by one does, HISTORY cards written, a file that
// cannot be read reported without stopping the others or touching its old output, and the
// program's lines and exit status.
#include "adjust/DDP.h"
#include "batch/BatchCommandLine.h"
#include "batch/BatchRun.h"
#include "core/FITSHistory.h"
#include "core/MemoryBudget.h"
#include "core/fimage.h"
#include "filters/ConvFilter.h"
#include "filters/DWMTMFilter.h"
#include "recipe/Recipe.h"
#include "recipe/RecipeTyped.h"
#include "support/FitsVerify.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <fitsio.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace qv;
using qv::test::ReadAll;
using qv::test::TTempDir;
using qv::test::WriteAll;

namespace {

void MakeFITS(const std::string& name, int seed) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(40, 30, 0, 0, 16), 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) image.SetGrey16(x, y, (x * 977 + y * 1231 + seed * 4099) % 65000);
    ASSERT_EQ(image.SaveFITS(name), 0);
}

std::vector<TRecipeStep> Steps(const std::vector<std::string>& lines) {
    std::vector<TRecipeStep> steps;
    for (const std::string& line : lines) {
        TRecipeStep step;
        std::string error;
        EXPECT_TRUE(ParseRecipeLine(line, step, error)) << error;
        steps.push_back(step);
    }
    return steps;
}

const std::vector<std::string> Stretch = {"levels 1000:60000:0:65535", "gamma 0.8", "median 5"};

class BatchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(In.Path() / "night");
        for (int i = 0; i < 3; ++i) MakeFITS(In.File("night/m" + std::to_string(i) + ".fits"), i);
        WriteAll(In.File("night/bad.fits"), "SIMPLE  = not a FITS file");
    }
    TTempDir In;
    TTempDir Out;
};

TEST_F(BatchRunTest, AFolderWithAnUnreadableFileProcessesTheOthers) {
    WriteAll(Out.File("bad.fits"), "an older result");
    std::vector<std::string> problems;
    const std::vector<std::string> files = ExpandInputs({In.File("night")}, problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(std::filesystem::path(files[0]).filename(), "bad.fits");

    std::vector<std::string> lines;
    TBatchOptions options{Steps(Stretch), Out.Path().string(), true,
                          [&](const std::string& line) { lines.push_back(line); }};
    const TBatchSummary summary = RunBatch(files, options);
    EXPECT_EQ(summary.Done, 3);
    EXPECT_EQ(summary.Failed, 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(ReadAll(Out.File("bad.fits")), "an older result");

    // Each output is its input through the three commands in order, with their HISTORY cards.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "m" + std::to_string(i) + ".fits";
        TSilentSink sink;
        TFImage expected(sink), written(sink);
        ASSERT_GE(expected.LoadFromFile(In.File("night/" + name)), 0);
        for (const TRecipeStep& step : options.Steps) {
            TRunContext fresh; // planes of its own for every step
            ASSERT_TRUE(step.Command->Run(step.Values, expected, TProgress(), fresh));
        }
        ASSERT_GE(written.LoadFromFile(Out.File(name)), 0) << name;
        EXPECT_TRUE(qv::test::PassesFitsVerify(Out.File(name)));
        ASSERT_EQ(written.Width, 40);
        bool same = true;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) same &= written.GetGrey16(x, y) == expected.GetGrey16(x, y);
        EXPECT_TRUE(same) << name;
        EXPECT_EQ(HistoryEntries(written.Header),
                  (std::vector<std::string>{
                      "levels in-min=1000 in-max=60000 out-min=0 out-max=65535 channel=rgb",
                      "gamma gamma=0.8", "median size=5 type=median"}));
    }
}

// One file at a time and two in flight give the same files.
TEST_F(BatchRunTest, FilesInParallelOrOneAtATimeGiveTheSameFiles) {
    const std::vector<std::string> files = {In.File("night/m0.fits"), In.File("night/m1.fits")};
    TTempDir other;
    RunBatch(files, {Steps(Stretch), Out.Path().string(), true, {}});
    RunBatch(files, {Steps(Stretch), other.Path().string(), false, {}});
    for (const char* name : {"m0.fits", "m1.fits"})
        EXPECT_EQ(ReadAll(Out.File(name)), ReadAll(other.File(name))) << name;
}

// A FIFO, a folder with no images, a loop of symbolic links, a file used as a folder: each
// name that cannot be used is one problem line with its reason, and the names beside it still
// give their files. A FIFO is kept as a file, for the run to refuse by name without opening it.
TEST_F(BatchRunTest, NamesThatCannotBeUsedAreProblemsAndTheRestExpands) {
    namespace fs = std::filesystem;
    const fs::path& in = In.Path();
    fs::create_directory(in / "empty");
    fs::create_directory(in / "texts");
    WriteAll(In.File("texts/notes.txt"), "not an image");
    fs::create_symlink(in / "loop-b", in / "loop-a");
    fs::create_symlink(in / "loop-a", in / "loop-b");
    fs::create_directory(in / "mixed");
    MakeFITS(In.File("mixed/good.fits"), 4);
    fs::create_symlink(in / "mixed/loop.fits", in / "mixed/loop.fits");
    fs::create_directory(in / "mixed/sub.fits"); // a folder with an image's name: not entered
    ASSERT_EQ(mkfifo(In.File("mixed/pipe.fits").c_str(), 0600), 0);

    const std::string loop = "Too many levels of symbolic links";
    struct TCase {
        std::string Name;
        std::vector<std::string> Files;
        std::vector<std::string> Problems;
    };
    const TCase cases[] = {
        {In.File("loop-a"), {}, {In.File("loop-a") + ": " + loop}},
        {In.File("loop-a/*.fits"), {}, {In.File("loop-a") + ": " + loop}},
        {In.File("night/m0.fits/x.fits"), {}, {In.File("night/m0.fits/x.fits") + ": Not a directory"}},
        {In.File("gone.fits"), {}, {In.File("gone.fits") + ": No such file or directory"}},
        {In.File("empty"), {}, {In.File("empty") + ": no image files"}},
        {In.File("texts"), {}, {In.File("texts") + ": no image files"}},
        {In.File("mixed"),
         {In.File("mixed/good.fits"), In.File("mixed/pipe.fits")},
         {In.File("mixed/loop.fits") + ": " + loop}},
        {In.File("mixed/*.fits"),
         {In.File("mixed/good.fits"), In.File("mixed/pipe.fits")},
         {In.File("mixed/loop.fits") + ": " + loop}},
    };
    std::vector<std::string> allNames = {In.File("night/m1.fits")}, allFiles = allNames, allProblems;
    for (const TCase& c : cases) {
        std::vector<std::string> problems;
        EXPECT_NO_THROW({
            EXPECT_EQ(ExpandInputs({c.Name}, problems), c.Files) << c.Name;
            EXPECT_EQ(problems, c.Problems) << c.Name;
        });
        allNames.push_back(c.Name);
        allFiles.insert(allFiles.end(), c.Files.begin(), c.Files.end());
        allProblems.insert(allProblems.end(), c.Problems.begin(), c.Problems.end());
    }
    allNames.push_back(In.File("night/m2.fits"));
    allFiles.push_back(In.File("night/m2.fits"));
    std::vector<std::string> problems;
    EXPECT_EQ(ExpandInputs(allNames, problems), allFiles);
    EXPECT_EQ(problems, allProblems);

    // The FIFO fails alone, at once; the files beside it are done.
    std::vector<std::string> lines;
    const TBatchSummary summary =
        RunBatch({In.File("mixed/good.fits"), In.File("mixed/pipe.fits")},
                 {Steps({"gamma 0.8"}), Out.Path().string(), false,
                  [&](const std::string& line) { lines.push_back(line); }});
    EXPECT_EQ(summary.Done, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[1/2] " + In.File("mixed/good.fits") + ": done",
                         "[2/2] " + In.File("mixed/pipe.fits") +
                             " cannot be opened: it is a FIFO, not a file."}));
}

// Tile-compressed inputs are saved as plain FITS under the name without ".fz", the samples those
// of the input through the commands.
TEST_F(BatchRunTest, TileCompressedFilesAreSavedAsFITS) {
    const std::pair<const char*, const char*> names[] = {
        {"/night/m31.fits.fz", "out/m31.fits"}, {"/night/m31.fz", "out/m31.fits"},
        {"/night/M31.FIT.FZ", "out/M31.FIT"},   {"/night/m31.png.fz", "out/m31.png.fits"},
        {"/night/m31.fits", "out/m31.fits"},    {"/night/.fz", "out/.fz"},
    };
    for (const auto& [input, output] : names) EXPECT_EQ(OutputName(input, "out"), output) << input;

    const std::string packed = In.File("m0.fits.fz");
    fitsfile* file = nullptr;
    int status = 0;
    long axes[] = {40, 30};
    std::vector<unsigned short> samples(40 * 30);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<unsigned short>(i * 53);
    fits_create_diskfile(&file, packed.c_str(), &status);
    fits_set_compression_type(file, RICE_1, &status);
    fits_create_img(file, USHORT_IMG, 2, axes, &status);
    fits_write_img(file, TUSHORT, 1, static_cast<LONGLONG>(samples.size()), samples.data(), &status);
    fits_close_file(file, &status);
    ASSERT_EQ(status, 0);

    const std::vector<TRecipeStep> gamma = Steps({"gamma 0.8"});
    EXPECT_EQ(RunBatch({packed}, {gamma, Out.Path().string(), false, {}}).Done, 1);
    TSilentSink sink;
    TFImage expected(sink), written(sink);
    ASSERT_GE(expected.LoadFromFile(packed), 0);
    TRunContext context;
    ASSERT_TRUE(gamma[0].Command->Run(gamma[0].Values, expected, TProgress(), context));
    ASSERT_GE(written.LoadFromFile(Out.File("m0.fits")), 0);
    ASSERT_EQ(written.Width, 40);
    bool same = true;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) same &= written.GetGrey16(x, y) == expected.GetGrey16(x, y);
    EXPECT_TRUE(same);
}

TEST_F(BatchRunTest, PatternsAreExpandedAndMissesReported) {
    std::vector<std::string> problems;
    const auto files = ExpandInputs({In.File("night/m*.fits"), In.File("night/none*.fit")}, problems);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(std::filesystem::path(files[2]).filename(), "m2.fits");
    EXPECT_EQ(problems, (std::vector<std::string>{In.File("night/none*.fit") + ": no file matches"}));
}

TEST_F(BatchRunTest, AColourOnlyCommandRefusesAGreyFileAndWritesNothing) {
    const std::string problem = ProcessFile(In.File("night/m0.fits"), Steps({"hsi 10:0:0"}),
                                            Out.File("m0.fits"));
    EXPECT_EQ(problem, In.File("night/m0.fits") + ": hsi does not work on 16-bit grey images");
    EXPECT_FALSE(std::filesystem::exists(Out.File("m0.fits")));
}

// A step that would need more memory than there is fails the file before it starts, naming the
// file, the command and what it needs; nothing is written for it.
TEST_F(BatchRunTest, AStepBeyondTheMemoryBudgetFailsItsFileWithTheNeed) {
    SetMemoryLimitBytes(2 << 20);
    const std::string problem =
        ProcessFile(In.File("night/m0.fits"), Steps({"levels 1000:60000:0:65535", "resize 4000:3000"}),
                    Out.File("m0.fits"));
    SetMemoryLimitBytes(0);
    const std::string start = In.File("night/m0.fits") + ": resize needs ";
    EXPECT_EQ(problem.substr(0, start.size()), start) << problem;
    EXPECT_NE(problem.find(" MB of memory, but only 2 MB are available."), std::string::npos)
        << problem;
    EXPECT_FALSE(std::filesystem::exists(Out.File("m0.fits")));
}

// Every command through the Fourier transform refuses an image one pixel wider than its longest
// side with the limit named, before its memory is reckoned (within a budget far below what a
// padded plane of 32768 would take); nothing is written.
TEST_F(BatchRunTest, TransformCommandsNameTheirSizeLimit) {
    TSilentSink sink;
    TFImage wide(sink);
    ASSERT_EQ(wide.AllocateGrey(16385, 2, 0, 0, 16), 0);
    ASSERT_EQ(wide.SaveFITS(In.File("wide.fits")), 0);
    SetMemoryLimitBytes(8 << 20);
    for (const std::string command :
         {"fft-filter", "homomorphic", "lucy-richardson", "van-cittert", "maximum-entropy"})
        EXPECT_EQ(ProcessFile(In.File("wide.fits"), Steps({command}), Out.File("wide.fits")),
                  In.File("wide.fits") + ": " + command +
                      " failed (its width and height must not exceed 16384 pixels)");
    SetMemoryLimitBytes(0);
    EXPECT_FALSE(std::filesystem::exists(Out.File("wide.fits")));
}

// The frames are read once with the recipe; each light has the dark taken away (below 0 gives 0),
// and a light of another size fails alone.
TEST_F(BatchRunTest, CalibrationReadsItsFramesOnceAndChecksEachLight) {
    MakeFITS(In.File("my dark=1.fits"), 7);
    WriteAll(In.File("calibrate.qvr"), "calibrate dark=\"" + In.File("my dark=1.fits") + "\"\n");
    TSilentSink sink;
    TFImage small(sink);
    ASSERT_EQ(small.AllocateGrey(20, 30, 0, 0, 16), 0);
    ASSERT_EQ(small.SaveFITS(In.File("night/small.fits")), 0);
    const TRecipe recipe = ReadRecipeFile(In.File("calibrate.qvr"));
    ASSERT_TRUE(recipe.Ok()) << recipe.Error;
    ASSERT_TRUE(recipe.Steps[0].Inputs);

    std::vector<std::string> lines;
    const TBatchSummary summary =
        RunBatch({In.File("night/m1.fits"), In.File("night/small.fits"), In.File("night/m2.fits")},
                 {recipe.Steps, Out.Path().string(), true,
                  [&](const std::string& line) { lines.push_back(line); }});
    EXPECT_EQ(summary.Done, 2);
    EXPECT_EQ(summary.Failed, 1);
    const std::string failure = In.File("night/small.fits") +
                                ": calibrate failed (it is not the size of the calibration frames)";
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(failure) != std::string::npos; }),
              lines.end());
    TFImage dark(sink), light(sink), written(sink);
    ASSERT_GE(dark.LoadFromFile(In.File("my dark=1.fits")), 0);
    ASSERT_GE(light.LoadFromFile(In.File("night/m2.fits")), 0);
    ASSERT_GE(written.LoadFromFile(Out.File("m2.fits")), 0);
    EXPECT_TRUE(qv::test::PassesFitsVerify(Out.File("m2.fits")));
    int zeros = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int expected = std::max(0, light.GetGrey16(x, y) - dark.GetGrey16(x, y));
            ASSERT_EQ(written.GetGrey16(x, y), expected) << x << "," << y;
            zeros += expected == 0;
        }
    EXPECT_GT(zeros, 0); // the clamp at 0 was exercised
    EXPECT_EQ(HistoryEntries(written.Header),
              std::vector<std::string>{"calibrate dark=\"" + In.File("my dark=1.fits") + "\""});
}

TEST(BatchCommandLine, CommandsInOrderAndMistakesNamed) {
    const TBatchCommandLine good = ReadBatchCommandLine(
        {"--levels", "1000:60000:0:65535", "--gamma", "0.8", "-o", "out", "--histogram-equalization",
         "--median", "size=5 type=mean", "a.fits", "b/"});
    ASSERT_EQ(good.Error, "");
    ASSERT_EQ(good.Options.Steps.size(), 4u);
    EXPECT_EQ(FormatRecipeLine(good.Options.Steps[3]), "median size=5 type=mean");
    EXPECT_EQ(good.Options.Steps[2].Command->Name, "histogram-equalization");
    EXPECT_EQ(good.Inputs, (std::vector<std::string>{"a.fits", "b/"}));
    EXPECT_EQ(good.Options.OutputFolder, "out");

    TTempDir dir;
    WriteAll(dir.File("r.qvr"), "gamma 0.8\nmedian 4\n");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--gamma", "0.8", "a.fits"}, "no output folder: give -o <folder>"},
        {{"-o", "out", "a.fits"}, "no commands: give --recipe <file> or commands such as --gamma 0.8"},
        {{"--gamma", "0.8", "-o", "out"}, "no input files"},
        {{"--sharpen", "3", "-o", "out", "a.fits"}, "unknown option or command: --sharpen"},
        {{"-o", "out", "a.fits", "--gamma"}, "--gamma needs its values"},
        {{"--gamma", "zero", "-o", "out", "a.fits"},
         "--gamma: bad value for gamma: 'zero' is not a number"},
        {{"--recipe", dir.File("r.qvr"), "-o", "out", "a.fits"},
         dir.File("r.qvr") + ":2: median: the size must be odd, 3 ... 11"},
        {{"--recipe", dir.File("c.qvr"), "-o", "out", "a.fits"},
         dir.File("c.qvr") + ":3: calibrate: The flat frame cannot be read: " + dir.File("no flat.fits")},
        {{"--calibrate", "bias=" + dir.File("c.qvr"), "-o", "out", "a.fits"},
         "--calibrate: calibrate: The bias frame cannot be read: " + dir.File("c.qvr")},
        {{"--gamma", "0.8", "a.fits", "-o"}, "-o needs a folder"},
        {{"-o", "out", "a.fits", "--recipe"}, "--recipe needs a file"},
        // Only regular files are read: a FIFO would hold the program for ever.
        {{"--recipe", dir.File("fifo"), "-o", "out", "a.fits"},
         dir.File("fifo") + " cannot be read: it is a FIFO, not a file"},
        {{"--recipe", dir.Path().string(), "-o", "out", "a.fits"},
         dir.Path().string() + " cannot be read: it is a folder"},
        {{"--recipe", dir.File("none.qvr"), "-o", "out", "a.fits"},
         dir.File("none.qvr") + " cannot be read: No such file or directory"},
        {{"--recipe", "/dev/zero", "-o", "out", "a.fits"},
         "/dev/zero cannot be read: it is a device, not a file"},
        {{"--calibrate", "flat=" + dir.File("fifo"), "-o", "out", "a.fits"},
         "--calibrate: calibrate: The flat frame cannot be read: " + dir.File("fifo") +
             " (it is a FIFO, not a file)"},
        // What is echoed back is cut, so that a long argument cannot flood the terminal.
        {{"--" + std::string(5000, 'x'), "-o", "out", "a.fits"},
         "unknown option or command: --" + std::string(198, 'x') + "..."},
    };
    WriteAll(dir.File("c.qvr"),
             "gamma 0.8\n\ncalibrate flat=\"" + dir.File("no flat.fits") + "\"\n");
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    for (const auto& [arguments, error] : cases) EXPECT_EQ(ReadBatchCommandLine(arguments).Error, error);
}

// After "--" every argument names a file, even one that looks like an option.
TEST(BatchCommandLine, DoubleDashEndsTheOptions) {
    const TBatchCommandLine line =
        ReadBatchCommandLine({"--gamma", "0.8", "-o", "out", "a.fits", "--", "--median", "-o", "--", "-h"});
    ASSERT_EQ(line.Error, "");
    EXPECT_FALSE(line.Help);
    EXPECT_EQ(line.Options.Steps.size(), 1u);
    EXPECT_EQ(line.Options.OutputFolder, "out");
    EXPECT_EQ(line.Inputs, (std::vector<std::string>{"a.fits", "--median", "-o", "--", "-h"}));
    EXPECT_EQ(ReadBatchCommandLine({"--gamma", "0.8", "-o", "out", "--"}).Error, "no input files");
}

#ifdef QV_BATCH_PROGRAM
std::string RunProgram(const std::string& arguments, int& status) {
    std::string output;
    FILE* pipe = popen((std::string(QV_BATCH_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
    status = pipe ? pclose(pipe) : -1;
    return output;
}

TEST_F(BatchRunTest, TheProgramReportsEachFileAndFailsWhenOneFailed) {
    WriteAll(In.File("stretch.qvr"), "# night\nlevels 1000:60000:0:65535\ngamma 0.8\n");
    int status = 0;
    std::string output = RunProgram("--recipe " + In.File("stretch.qvr") + " --median 5 -o " +
                                        Out.File("result") + " '" + In.File("night") + "/*.fits'",
                                    status);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("[4/4] "), std::string::npos) << output;
    EXPECT_NE(output.find("3 of 4 files processed, 1 failed."), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(Out.File("result/m2.fits")));

    std::filesystem::remove(In.File("night/bad.fits"));
    output = RunProgram("--gamma 0.8 -o " + Out.File("result") + " " + In.File("night"), status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("3 of 3 files processed, 0 failed."), std::string::npos) << output;

    output = RunProgram("--gamma 0.8 " + In.File("night"), status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(output, "quorvel-batch: no output folder: give -o <folder>\n");
}
// Bare lines through the program: each gives the file the untouched dialog's line gives (the
// same samples and the same HISTORY card, the line written out for this image), never a black
// frame, and the custom filter's bare line leaves the samples as they were.
TEST_F(BatchRunTest, TheProgramsBareLinesDoWhatTheDialogsDo) {
    const std::string input = In.File("night/m1.fits");
    TSilentSink sink;
    TFImage original(sink);
    ASSERT_EQ(original.LoadFromFile(input), 0);
    const TImageFacts facts = FactsOf(original);
    const std::pair<const char*, std::string> cases[] = {
        {"ddp", RecipeLineFor("acnProcessDDP", DDPDefaults(facts))},
        {"adaptive", RecipeLineFor("acnProcessAdaptive", DWMTMDefaults(facts))},
        {"custom-filter", RecipeLineFor("acnProcessCustomFilter", CustomFilterDefaults())},
    };
    for (const auto& [bare, dialogLine] : cases) {
        SCOPED_TRACE(bare);
        WriteAll(In.File("bare.qvr"), std::string(bare) + "\n");
        const std::string folder = Out.File(bare);
        int status = 0;
        const std::string output =
            RunProgram("--recipe " + In.File("bare.qvr") + " -o " + folder + " " + input, status);
        ASSERT_EQ(status, 0) << output;
        ASSERT_EQ(ProcessFile(input, Steps({dialogLine}), Out.File("dialog.fits")), "");
        EXPECT_TRUE(ReadAll(folder + "/m1.fits") == ReadAll(Out.File("dialog.fits")))
            << "differs from " << dialogLine;

        TFImage result(sink);
        ASSERT_EQ(result.LoadFromFile(folder + "/m1.fits"), 0);
        int brightest = 0, changed = 0;
        for (int y = 0; y < result.Height; ++y)
            for (int x = 0; x < result.Width; ++x) {
                brightest = std::max<int>(brightest, result.GetGrey16(x, y));
                changed += result.GetGrey16(x, y) != original.GetGrey16(x, y);
            }
        EXPECT_GT(brightest, 10000);
        // The median-based filters keep a smooth sky as it is, so only part of the frame moves.
        if (std::string(bare) == "custom-filter")
            EXPECT_EQ(changed, 0);
        else
            EXPECT_GT(changed, result.Width * result.Height / 10);
    }
}

// A 4 x 2 16-bit grey TIFF with a private tag no reader knows, which libtiff names when it reads
// one.
std::string TIFFWithUnknownTag() {
    std::string bytes = "II*";
    const auto put = [&](unsigned value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    bytes += '\0';
    put(8, 4);
    const unsigned tags[][4] = {// tag, type (3 short, 4 long), count, value
                                {256, 3, 1, 4},   {257, 3, 1, 2}, {258, 3, 1, 16},  {259, 3, 1, 1},
                                {262, 3, 1, 1},   {273, 4, 1, 134}, {277, 3, 1, 1}, {278, 3, 1, 2},
                                {279, 4, 1, 16},  {65000, 4, 1, 7}};
    put(std::size(tags), 2);
    for (const auto& tag : tags) {
        put(tag[0], 2), put(tag[1], 2), put(tag[2], 4), put(tag[3], 4);
    }
    put(0, 4); // no next directory
    EXPECT_EQ(bytes.size(), 134u);
    for (unsigned sample = 0; sample < 8; ++sample) put(sample * 8000, 2);
    return bytes;
}

// Each name that cannot be used has its line and the other files are processed, exit status 1; a
// run left with no files says so; a TIFF's unknown tags bring no library lines.
TEST_F(BatchRunTest, TheProgramNamesWhatItCannotUseAndPrintsNothingElse) {
    WriteAll(In.File("tagged.tif"), TIFFWithUnknownTag());
    std::filesystem::create_symlink(In.File("loop"), In.File("loop"));
    std::filesystem::create_directory(In.File("empty"));
    int status = 0;
    std::string output = RunProgram("--gamma 0.8 -o " + Out.File("result") + " " + In.File("loop") +
                                        " " + In.File("tagged.tif"),
                                    status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, In.File("loop") + ": Too many levels of symbolic links\n[1/1] " +
                          In.File("tagged.tif") + ": done\n1 of 1 files processed, 0 failed.\n");
    EXPECT_TRUE(std::filesystem::exists(Out.File("result/tagged.tif")));

    output = RunProgram("--gamma 0.8 -o " + Out.File("result") + " " + In.File("empty"), status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, In.File("empty") + ": no image files\nquorvel-batch: no files to process\n");
}

// A reference frame that is missing stops the run before any file: the line is named, nothing
// is written.
TEST_F(BatchRunTest, AMissingReferenceFrameProcessesNothing) {
    WriteAll(In.File("calibrate.qvr"), "gamma 0.8\ncalibrate dark=\"" + In.File("gone.fits") + "\"\n");
    int status = 0;
    const std::string output = RunProgram(
        "--recipe " + In.File("calibrate.qvr") + " -o " + Out.File("result") + " " + In.File("night"),
        status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(output, "quorvel-batch: " + In.File("calibrate.qvr") +
                          ":2: calibrate: The dark frame cannot be read: " + In.File("gone.fits") + "\n");
    EXPECT_FALSE(std::filesystem::exists(Out.File("result")));
}
#endif

} // namespace
