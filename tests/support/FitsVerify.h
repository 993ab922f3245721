#pragma once
// The FITS verifier's verdict on a file the tests wrote: Debian's fitsverify, run with HIERARCH
// keywords checked too. A verifier that cannot be run fails the check, never passes it.
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qv::test {

struct TFitsVerdict {
    bool Given = false; // false: the verifier could not be run or gave no summary
    int ErrorCount = 0;
    std::vector<std::string> Warnings; // each warning's text
    std::string Findings;              // the verifier's "***" lines, for a failure message
};

TFitsVerdict FitsVerify(const std::string& name);

// No errors, and no warnings but those holding one of the "allowed" texts.
::testing::AssertionResult PassesFitsVerify(const std::string& name,
                                            const std::vector<std::string>& allowed = {});

} // namespace qv::test
