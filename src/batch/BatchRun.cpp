#include "BatchRun.h"

#include "app/FileCommands.h"
#include "core/FITSHistory.h"
#include "core/ThreadPool.h"
#include "core/fileio.h"
#include "core/fimage.h"
#include "recipe/RecipeRuns.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <glob.h>
#include <mutex>
#include <optional>
#include <system_error>

namespace qv {

namespace {

namespace fs = std::filesystem;

bool IsPattern(const std::string& name) {
    return name.find_first_of("*?[") != std::string::npos;
}

// The folders glob could not read, as problems: glob calls back without a place of ours, so the
// list is the calling thread's.
thread_local std::vector<std::string>* GlobProblems = nullptr;

int NoteGlobError(const char* path, int error) {
    // A name a pattern's folder part matched that is no folder, or vanished, is no problem.
    if (GlobProblems && error != ENOENT && error != ENOTDIR)
        GlobProblems->push_back(std::string(path) + ": " + std::generic_category().message(error));
    return 0;
}

// The names a pattern matches, sorted; a folder it could not read goes to problems.
std::vector<std::string> Matches(const std::string& pattern, std::vector<std::string>& problems) {
    std::vector<std::string> names;
    GlobProblems = &problems;
    glob_t found{};
    if (glob(pattern.c_str(), 0, &NoteGlobError, &found) == 0)
        for (std::size_t i = 0; i < found.gl_pathc; ++i)
            names.emplace_back(found.gl_pathv[i]);
    globfree(&found);
    GlobProblems = nullptr;
    return names;
}

// The kind of what a name stands for, following symbolic links; a name that cannot be looked at
// (missing, a loop of links, a file in the path) goes to problems with the system's reason.
std::optional<fs::file_type> Kind(const fs::path& name, std::vector<std::string>& problems) {
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (!error) return status.type();
    problems.push_back(name.string() + ": " + error.message());
    return std::nullopt;
}

// The image files directly inside a folder, by their extensions, sorted. Anything else that is
// not a folder (a FIFO named .fits) is kept, for the run to refuse by name.
std::vector<std::string> FolderFiles(const std::string& folder,
                                     std::vector<std::string>& problems) {
    std::vector<std::string> names;
    const std::size_t before = problems.size();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().string();
        if (!IsSupportedExtension(name)) continue;
        if (const auto kind = Kind(it->path(), problems); kind && *kind != fs::file_type::directory)
            names.push_back(name);
    }
    if (error)
        problems.push_back(folder + ": " + error.message());
    else if (names.empty() && problems.size() == before)
        problems.push_back(folder + ": no image files");
    std::sort(names.begin(), names.end());
    return names;
}

// The first message the image's sink took, as the reason of a failure.
std::string Reason(const TRecordingSink& sink, const std::string& otherwise) {
    return sink.Messages().empty() ? otherwise : sink.Messages().front().Text;
}

int Save(TFImage& image, const std::string& output) {
    return SaveRoute(output) == TSaveRoute::FITS ? image.SaveFITS(output)
                                                 : image.SaveToFile(output);
}

} // namespace

std::vector<std::string> ExpandInputs(const std::vector<std::string>& names,
                                      std::vector<std::string>& problems) {
    std::vector<std::string> files;
    for (const std::string& name : names) {
        std::error_code error;
        if (IsPattern(name) && !fs::exists(fs::symlink_status(name, error))) {
            const std::size_t before = problems.size();
            const std::vector<std::string> found = Matches(name, problems);
            // A pattern stands for the files it matches, never for folders.
            for (const std::string& file : found)
                if (const auto kind = Kind(file, problems);
                    kind && *kind != fs::file_type::directory)
                    files.push_back(file);
            if (found.empty() && problems.size() == before)
                problems.push_back(name + ": no file matches");
        } else if (const auto kind = Kind(name, problems); kind == fs::file_type::directory) {
            for (std::string& file : FolderFiles(name, problems))
                files.push_back(std::move(file));
        } else if (kind) {
            files.push_back(name);
        }
    }
    return files;
}

std::string OutputName(const std::string& input, const std::string& folder) {
    std::string name = fs::path(input).filename().string();
    // A tile-compressed file is saved as plain FITS: the writer makes none of its own.
    if (UpperExtension(name) == ".FZ" && name.size() > 3) {
        name.resize(name.size() - 3);
        if (!IsFITSExtension(name)) name += ".fits";
    }
    return folder.empty() ? name : (fs::path(folder) / name).string();
}

std::string ProcessFile(const std::string& input, const std::vector<TRecipeStep>& steps,
                        const std::string& output, TPlaneStore* planes) {
    TPlaneStore own;
    TPlaneStore& store = planes ? *planes : own;
    std::error_code error;
    if (fs::equivalent(input, output, error))
        return input + ": the result would replace the file itself";
    TRecordingSink messages;
    TFImage image(messages);
    if (image.LoadFromFile(input) < 0) return Reason(messages, input + ": cannot be read");
    for (const TRecipeStep& given : steps) {
        // The fields the line left out at their defaults for this image as it is now, so that
        // its HISTORY card says what was done.
        TRecipeStep step = ResolvedStep(given, FactsOf(image));
        const std::string name(step.Command->Name);
        const bool colour = image.Kind() == TImageKind::RGB24 || image.Kind() == TImageKind::RGB48;
        if (!IsProcessingKind(image.Kind()) || (step.Command->ColourOnly && !colour) ||
            (step.Command->GreyOnly && colour))
            return input + ": " + name + " does not work on " + KindName(image.Kind()) + " images";
        TRunContext context;
        if (!ReadStepInputs(step, context.Error)) return input + ": " + context.Error;
        // Refused before it takes anything, rather than failing (or swapping) half-way.
        if (const std::string refusal = StepMemoryRefusal(step, image); !refusal.empty())
            return input + ": " + refusal;
        context.Inputs = step.Inputs.get();
        context.Planes = &store;
        if (!step.Command->Run(step.Values, image, TProgress(), context))
            return input + ": " + name + " failed (" +
                   (context.Error.empty() ? "not enough memory, or the image is beyond it"
                                          : context.Error) +
                   ")";
        AddHistoryEntry(image, FormatRecipeLine(step));
    }
    if (const std::string refusal = image.SaveRefusal(output); !refusal.empty()) return refusal;
    if (Save(image, output) != 0) return Reason(messages, output + " cannot be saved.");
    return {};
}

TBatchSummary RunBatch(const std::vector<std::string>& files, const TBatchOptions& options) {
    const int count = static_cast<int>(files.size());
    std::atomic<int> done{0}, failed{0}, ended{0};
    std::mutex reportMutex, storeMutex;
    // One store per file in flight, handed from file to file.
    std::vector<std::unique_ptr<TPlaneStore>> stores;
    const auto processOne = [&](int i) {
        const std::string& input = files[static_cast<std::size_t>(i)];
        std::unique_ptr<TPlaneStore> store;
        {
            std::lock_guard lock(storeMutex);
            if (!stores.empty()) {
                store = std::move(stores.back());
                stores.pop_back();
            }
        }
        if (!store) store = std::make_unique<TPlaneStore>();
        std::string problem;
        try {
            problem = ProcessFile(input, options.Steps, OutputName(input, options.OutputFolder),
                                  store.get());
        } catch (const std::exception& e) {
            problem = input + ": " + e.what();
        }
        {
            std::lock_guard lock(storeMutex);
            stores.push_back(std::move(store));
        }
        (problem.empty() ? done : failed).fetch_add(1);
        if (!options.Report) return;
        std::lock_guard lock(reportMutex);
        options.Report("[" + std::to_string(++ended) + "/" + std::to_string(count) + "] " +
                       (problem.empty() ? input + ": done" : problem));
    };
    if (options.FilesInParallel)
        ProgramThreads().Run(count, processOne);
    else
        for (int i = 0; i < count; ++i)
            processOne(i);
    return {done.load(), failed.load()};
}

} // namespace qv
