#include "BatchRun.h"

#include "app/FileCommands.h"
#include "core/FITSHistory.h"
#include "core/ThreadPool.h"
#include "core/fimage.h"
#include "recipe/RecipeRuns.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <glob.h>
#include <mutex>

namespace qv {

namespace {

namespace fs = std::filesystem;

bool IsPattern(const std::string& name) {
    return name.find_first_of("*?[") != std::string::npos;
}

std::vector<std::string> Matches(const std::string& pattern) {
    std::vector<std::string> names;
    glob_t found{};
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0)
        for (std::size_t i = 0; i < found.gl_pathc; ++i) names.emplace_back(found.gl_pathv[i]);
    globfree(&found);
    return names;
}

std::vector<std::string> FolderFiles(const std::string& folder, std::vector<std::string>& problems) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) names.push_back(it->path().string());
    if (error) problems.push_back(folder + ": " + error.message());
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
        std::vector<std::string> found;
        if (IsPattern(name) && !fs::exists(name)) {
            found = Matches(name);
            if (found.empty()) problems.push_back(name + ": no file matches");
        } else if (fs::is_directory(name)) {
            found = FolderFiles(name, problems);
        } else {
            found = {name};
        }
        for (std::string& file : found)
            if (!IsPattern(name) || !fs::is_directory(file)) files.push_back(std::move(file));
    }
    return files;
}

std::string OutputName(const std::string& input, const std::string& folder) {
    const fs::path name = fs::path(input).filename();
    return folder.empty() ? name.string() : (fs::path(folder) / name).string();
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
    for (TRecipeStep step : steps) {
        const std::string name(step.Command->Name);
        const bool colour = image.Kind() == TImageKind::RGB24 || image.Kind() == TImageKind::RGB48;
        if (!IsProcessingKind(image.Kind()) || (step.Command->ColourOnly && !colour) ||
            (step.Command->GreyOnly && colour))
            return input + ": " + name + " does not work on " + KindName(image.Kind()) +
                   " images";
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
        for (int i = 0; i < count; ++i) processOne(i);
    return {done.load(), failed.load()};
}

} // namespace qv
