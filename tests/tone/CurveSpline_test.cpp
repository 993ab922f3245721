// The Curves spline and its transfer tables against a natural cubic spline solved here on its own
// (the full linear system for the second derivatives, by elimination in long double), and the
// node patterns that would divide by zero.
#include "tone/CurveSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qv;

namespace {

// The natural cubic spline through distinct, sorted x: the tridiagonal system for the second
// derivatives solved as a dense one, then evaluated piece by piece.
class TReferenceSpline {
public:
    explicit TReferenceSpline(const std::vector<TSplineNode>& nodes) : F(nodes) {
        const std::size_t n = F.size();
        std::vector<std::vector<long double>> a(n, std::vector<long double>(n + 1, 0));
        a[0][0] = a[n - 1][n - 1] = 1;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const long double h0 = F[i].X - F[i - 1].X, h1 = F[i + 1].X - F[i].X;
            a[i][i - 1] = h0 / 6;
            a[i][i] = (h0 + h1) / 3;
            a[i][i + 1] = h1 / 6;
            a[i][n] = (F[i + 1].Y - F[i].Y) / h1 - (F[i].Y - F[i - 1].Y) / h0;
        }
        for (std::size_t c = 0; c < n; ++c)
            for (std::size_t r = 0; r < n; ++r) {
                if (r == c || a[r][c] == 0) continue;
                const long double f = a[r][c] / a[c][c];
                for (std::size_t k = c; k <= n; ++k)
                    a[r][k] -= f * a[c][k];
            }
        for (std::size_t i = 0; i < n; ++i)
            FM.push_back(a[i][n] / a[i][i]);
    }
    long double operator()(long double t) const {
        std::size_t i = 0;
        while (i + 2 < F.size() && t >= F[i + 1].X)
            ++i;
        const long double x0 = F[i].X, x1 = F[i + 1].X, h = x1 - x0;
        return FM[i] * std::pow(x1 - t, 3) / (6 * h) + FM[i + 1] * std::pow(t - x0, 3) / (6 * h) +
               (F[i].Y - FM[i] * h * h / 6) * (x1 - t) / h +
               (F[i + 1].Y - FM[i + 1] * h * h / 6) * (t - x0) / h;
    }

private:
    std::vector<TSplineNode> F;
    std::vector<long double> FM;
};

const std::vector<std::vector<TSplineNode>> NodeSets = {
    {{0, 0}, {255, 255}},
    {{0, 0}, {128, 200}, {255, 255}},
    {{0, 0}, {40, 10}, {90, 160}, {200, 120}, {255, 255}},
    {{0, 30}, {3, 250}, {5, 0}, {250, 255}, {255, 0}},
    {{0, 0}, {16384, 40000}, {30000, 20000}, {65535, 65535}},
};

TEST(CurveSpline, MatchesTheNaturalSplineSolvedDirectly) {
    for (const auto& nodes : NodeSets) {
        const TCurveSpline spline(nodes);
        const TReferenceSpline reference(nodes);
        const double last = nodes.back().X;
        for (double t = 0; t <= last; t += last / 509) {
            const long double expected = reference(t);
            EXPECT_NEAR(spline(t), expected, 1e-9 * (1 + std::fabs(expected)))
                << "t " << t << " of " << nodes.size() << " nodes";
        }
        // The curve passes through its nodes.
        for (const TSplineNode& n : nodes)
            EXPECT_NEAR(spline(n.X), n.Y, 1e-9 * (1 + n.Y));
    }
}

TEST(CurveSpline, TablesScaleTheCurveToTheRangeAndHoldTheSplineInSingles) {
    const struct {
        std::vector<TCurvePoint> curve;
        float range;
    } cases[] = {
        {{{0, 0}, {255, 255}}, 255},
        {{{0, 0}, {255, 255}}, 65535},
        {{{0, 0}, {255, 255}}, 1000},
        {{{0, 0}, {64, 100}, {191, 140}, {255, 255}}, 65535},
        {{{0, 0}, {64, 100}, {191, 140}, {255, 255}}, 4000},
        {{{0, 20}, {128, 128}, {255, 230}}, 255},
    };
    for (const auto& c : cases) {
        TPointTable table;
        BuildTransferTable(c.curve, c.range, table);
        // The nodes as the table sees them: each level scaled by R / 255 and rounded.
        std::vector<TSplineNode> scaled;
        for (const TCurvePoint& p : c.curve)
            scaled.push_back({static_cast<double>(std::nearbyint(p.Input * (c.range / 255.0L))),
                              static_cast<double>(std::nearbyint(p.Output * (c.range / 255.0L)))});
        const TReferenceSpline reference(scaled);
        const int last = static_cast<int>(std::nearbyint(c.range));
        for (int i = 0; i <= last; ++i) {
            const long double e = reference(i);
            ASSERT_NEAR(table[i], e, 1e-9 * (1 + std::fabs(e)) + std::fabs(e) * 0x1p-24)
                << "entry " << i << ", range " << c.range;
        }
        if (c.curve.size() == 2) {
            for (int i = 0; i <= last; i += 7)
                ASSERT_EQ(table[i], i) << "identity, " << c.range;
        }
        for (int i = last + 1; i < 65536; i += 97)
            ASSERT_EQ(table[i], 0) << "beyond the range";
    }
}

TEST(CurveSpline, NodesSharingAnXGiveFiniteValuesEverywhere) {
    const std::vector<std::vector<TSplineNode>> sets = {
        {{0, 0}, {100, 50}, {100, 200}, {255, 255}}, // two at one x: widened slope terms
        {{0, 0}, {0, 90}, {0, 180}, {255, 255}},     // three at one x
        {{0, 0}, {120, 60}, {255, 10}, {255, 255}},  // a node on the last x
        {{0, 0}, {0, 0}, {0, 0}},                    // a range of 0 scales every node to 0
    };
    for (const auto& nodes : sets) {
        const TCurveSpline spline(nodes);
        for (double y2 : spline.SecondDerivatives())
            EXPECT_TRUE(std::isfinite(y2));
        for (int t = 0; t <= 255; ++t)
            ASSERT_TRUE(std::isfinite(spline(t))) << t;
        // At the last x the last node's own output.
        EXPECT_EQ(spline(nodes.back().X), nodes.back().Y);
    }
    // Two nodes at one x: both slope denominators of each neighbour widened by 1, worked by hand
    // (sig is 1 at the first and 0 at the second, so the elimination leaves each u alone).
    const TCurveSpline two(sets[0]);
    const double u1 = 6 * ((200.0 - 50) / (0 + 1) - (50.0 - 0) / (100 + 1)) / 100 / 2;
    const double u2 = 6 * ((255.0 - 200) / (155 + 1) - (200.0 - 50) / (0 + 1)) / 155 / 2;
    EXPECT_DOUBLE_EQ(two.SecondDerivatives()[1], u1);
    EXPECT_DOUBLE_EQ(two.SecondDerivatives()[2], u2);
}

} // namespace
