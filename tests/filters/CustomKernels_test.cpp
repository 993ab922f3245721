// The stored text of a custom kernel: written and read back to the same weights, and a text
// that is not a whole kernel read as far as it goes.
#include "filters/CustomKernels.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace qv;

namespace {

TEST(CustomKernels, TextReadsBackToTheSameWeights) {
    TKernel kernel{};
    for (int i = 0; i < 25; ++i)
        kernel[static_cast<std::size_t>(i)] = static_cast<float>(i - 12) * 0.37f;
    kernel[0] = -16383;
    kernel[24] = 16383;
    kernel[3] = 1.0f / 3;
    kernel[4] = std::numeric_limits<float>::denorm_min();
    const std::string text = KernelText(kernel);
    EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 24);
    EXPECT_NE(text.back(), ':');
    EXPECT_EQ(text.substr(0, 7), "-16383:");
    TKernel back{};
    ASSERT_EQ(ReadKernelText(text, back), 25);
    EXPECT_EQ(back, kernel);
}

// The weights read before a fault keep their new values, the rest their old ones.
TEST(CustomKernels, TextThatIsNotAWholeKernelIsReadAsFarAsItGoes) {
    std::string whole;
    for (int i = 1; i <= 25; ++i)
        whole += std::to_string(i) + (i < 25 ? ":" : "");
    std::vector<float> ramp;
    for (int i = 1; i <= 25; ++i)
        ramp.push_back(static_cast<float>(i));
    const struct {
        std::string Text;
        std::vector<float> Read;
    } cases[] = {
        {whole, ramp},
        {whole + ":26", ramp},                  // more than 25 pieces: the kernel is the first 25
        {"+1.5:-2e1:0.25", {1.5f, -20, 0.25f}}, // too few pieces
        {"1:2:x:4", {1, 2}},                    // not a number
        {"1:2::4", {1, 2}},                     // an empty piece
        {"1:2:3.5abc:4", {1, 2}},               // a number followed by more
        {"1,5:2", {}},                          // a decimal comma is not a number here
        {"", {}},
    };
    for (const auto& c : cases) {
        TKernel kernel;
        kernel.fill(-1);
        ASSERT_EQ(ReadKernelText(c.Text, kernel), static_cast<int>(c.Read.size())) << c.Text;
        std::vector<float> expected = c.Read;
        expected.resize(25, -1.0f);
        EXPECT_EQ(std::vector<float>(kernel.begin(), kernel.end()), expected) << c.Text;
    }
}

} // namespace
