/*
 * Runs the fitsverify program on a file through the shell and turns its printed report into a
 * verdict. The report is captured whole, then searched with regular expressions for the summary
 * and the findings. PassesFitsVerify wraps the verdict as a GoogleTest assertion, so that a
 * failure shows the verifier's own words.
 */
#include "FitsVerify.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>

namespace qv::test {

namespace {

// The name in single quotes for the shell, quotes inside it closed and reopened around \'.
std::string ShellQuoted(const std::string& text) {
    // For example, it's becomes 'it'\''s', which the shell reads back as it's.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct TPipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

std::string Output(const std::string& command) {
    // When popen fails the pipe is null: the loop is skipped, and the empty output later counts as
    // no verdict.
    const std::unique_ptr<FILE, TPipeCloser> pipe(popen(command.c_str(), "r"));
    std::string output;
    char buffer[4096];
    for (std::size_t got; pipe && (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, got);
    return output;
}

} // namespace

TFitsVerdict FitsVerify(const std::string& name) {
    TFitsVerdict verdict;
    // Standard error is joined in, so the shell's complaint about a missing program ends up in
    // Findings.
    const std::string output = Output("fitsverify -H " + ShellQuoted(name) + " 2>&1");
    static const std::regex Summary(
        R"(Verification found (\d+) warning\(s\) and (\d+) error\(s\))");
    // A finding goes on over the indented lines under it.
    static const std::regex Finding(R"(\*\*\* (Error|Warning): *([^\n]*(\n {10,}[^\n]*)*))");
    std::smatch summary;
    if (!std::regex_search(output, summary, Summary)) {
        verdict.Findings = output;
        return verdict;
    }
    verdict.Given = true;
    verdict.ErrorCount = std::stoi(summary[2]);
    // Group 1 is the kind, group 2 the text with its continuation lines. Errors are not collected
    // apart, as their count comes from the summary.
    for (auto it = std::sregex_iterator(output.begin(), output.end(), Finding);
         it != std::sregex_iterator(); ++it) {
        verdict.Findings += it->str() + "\n";
        if ((*it)[1] == "Warning") verdict.Warnings.push_back((*it)[2]);
    }
    // A warning the pattern missed counts as one that is not allowed.
    if (static_cast<int>(verdict.Warnings.size()) != std::stoi(summary[1]))
        verdict.Warnings.push_back("(a warning not recognised)");
    return verdict;
}

::testing::AssertionResult PassesFitsVerify(const std::string& name,
                                            const std::vector<std::string>& allowed) {
    const TFitsVerdict verdict = FitsVerify(name);
    if (!verdict.Given)
        return ::testing::AssertionFailure() << "fitsverify gave no verdict on " << name << ":\n"
                                             << verdict.Findings;
    // With no warnings this is true even when the allowed list is empty; with a warning and an
    // empty list it is false.
    const bool warningsAllowed =
        std::all_of(verdict.Warnings.begin(), verdict.Warnings.end(), [&](const std::string& w) {
            return std::any_of(allowed.begin(), allowed.end(), [&](const std::string& a) {
                return w.find(a) != std::string::npos;
            });
        });
    if (verdict.ErrorCount == 0 && warningsAllowed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "fitsverify on " << name << ":\n" << verdict.Findings;
}

} // namespace qv::test
