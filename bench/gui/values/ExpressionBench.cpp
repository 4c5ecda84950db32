// The formula evaluator beside muparser on the same 100,000 formulas, both in this process:
// parsing (with the one evaluation that muparser needs to compile a formula) and evaluating
// parsed formulas with changing variables.

#include "support/PairedRuns.h"

#include "gui/values/expressions/YExpression.h"

#include <muParser.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Generates 100,000 random but repeatable formulas and runs them through both evaluators.
// FormulaMaker writes the text, Formulas and OurTexts keep it in each side's string type, and
// OurSide and MuSide hold the two variables with equal starting values. Both benchmarks first run
// each side once untimed and compare the sums, which also builds the cached texts, and only then
// let RunPairs time them. The summary prints the paired ratios.
constexpr int kFormulaCount = 100000;
// Evaluation runs over this many parsed formulas, each evaluated kEvaluations times: 100,000
// evaluations without keeping 100,000 muparser objects alive.
constexpr int kEvaluatedFormulas = 1000;
constexpr int kEvaluations = 100;

// Formulas from the grammar that both languages read alike: every group parenthesised (the two
// differ in how "^" chains and where a prefix minus binds), "^" only with whole exponents, and
// only arguments for which both give the same finite result.
class FormulaMaker {
public:
    // Builds a formula by recursion. Each level lowers depth by one, and at 0 only the three
    // leaves can be drawn, so it always ends. Above that a leaf still has 3 chances in 12, so
    // formulas of one depth vary in length.
    std::string Make(int depth) {
        switch (depth <= 0 ? Next(3) : Next(12)) {
        case 0: return Number();
        case 1: return "x";
        case 2: return "y";
        case 3: return "(" + Make(depth - 1) + "+" + Make(depth - 1) + ")";
        case 4: return "(" + Make(depth - 1) + "-" + Make(depth - 1) + ")";
        case 5: return "(" + Make(depth - 1) + "*" + Make(depth - 1) + ")";
        // The divisor is 2 plus a square and so at least 2, which rules out a division by zero
        // whatever the inner formula gives.
        case 6: return "(" + Make(depth - 1) + "/(2+" + Make(depth - 1) + "^2))";
        case 7: {
            static const char* const kOne[] = {"sin", "cos", "tanh", "atan", "abs"};
            return std::string(kOne[Next(5)]) + "(" + Make(depth - 1) + ")";
        }
        // abs keeps the root's argument from being negative. In the next case sin keeps the
        // exponent between -1 and 1, so exp cannot overflow.
        case 8: return "sqrt(abs(" + Make(depth - 1) + "))";
        case 9: return "exp(sin(" + Make(depth - 1) + "))";
        case 10: return std::string(Next(2) ? "max(" : "min(") + Make(depth - 1) + "," + Make(depth - 1) + ")";
        default:
            return "((" + Make(depth - 1) + ")<(" + Make(depth - 1) + ")?" + Make(depth - 1) + ":" + Make(depth - 1) +
                   ")";
        }
    }

private:
    std::string Number() {
        char text[32];
        // The fraction is padded to two digits: 7 and 5 give "7.05", not "7.5". Values run from
        // 0.00 to 19.99 and carry no sign, so no prefix minus appears.
        std::snprintf(text, sizeof text, "%d.%02d", Next(20), Next(100));
        return text;
    }
    int Next(int range) {
        // A linear congruential step; the unsigned product wraps at 64 bits by design. The low
        // bits of such a generator repeat quickly, so the top 31 are used, which also fit an int.
        // range must be above 0.
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((m_state >> 33) % static_cast<uint64_t>(range));
    }
    // A fixed start value gives the same sequence of draws in each run.
    uint64_t m_state = 12345;
};

const std::vector<std::string>& Formulas() {
    static const std::vector<std::string> formulas = [] {
        FormulaMaker maker;
        std::vector<std::string> all;
        all.reserve(kFormulaCount);
        // Depths cycle through 1, 2, 3 and 4, so each makes up a quarter of the list.
        for (int i = 0; i < kFormulaCount; ++i) all.push_back(maker.Make(1 + i % 4));
        return all;
    }();
    return formulas;
}

// Holds the same formulas in the same order. The conversion happens on the first call, which falls
// into the untimed comparison.
const std::vector<YString>& OurTexts() {
    static const std::vector<YString> texts = [] {
        std::vector<YString> all;
        for (const std::string& formula : Formulas()) all.push_back(YString::FromCString(formula.c_str()));
        return all;
    }();
    return texts;
}

struct OurSide {
    YExpressionVariables variables;
    YBinding<double>* x;
    YBinding<double>* y;
    OurSide() {
        variables.Add(YString("x"), 0.5);
        variables.Add(YString("y"), -1.25);
        // Taken after both variables are added, so an Add that moved the records could not leave
        // these pointers behind. The indexes follow the order of adding.
        x = &variables.GetRecord(0);
        y = &variables.GetRecord(1);
    }
};

struct MuSide {
    double x = 0.5;
    double y = -1.25;
    void Define(mu::Parser& parser) {
        // muparser keeps the address and reads it at each Eval. This object must therefore stay
        // where it is and outlive the parsers it was defined in.
        parser.DefineVar("x", &x);
        parser.DefineVar("y", &y);
    }
};

// The tolerance is relative for large values and absolute near 0: about 1e-6 at 1000, 1e-9 at 0. A
// NaN on either side compares false and so counts as a disagreement.
bool SameResult(double a, double b) { return std::fabs(a - b) <= 1e-9 * (1 + std::fabs(a)); }

// Parses and evaluates every formula once; the sum of the results keeps the work from vanishing.
double ParseOurs(OurSide& side) {
    double sum = 0;
    // The tree is a temporary, so freeing it is part of the measured time.
    for (const YString& text : OurTexts()) sum += YExpression::Parse(text, side.variables)->Evaluate(side.variables);
    return sum;
}

double ParseMu(MuSide& side) {
    mu::Parser parser;
    side.Define(parser);
    double sum = 0;
    for (const std::string& formula : Formulas()) {
        // One parser serves all formulas. Setting a new expression discards the compiled one, and
        // muparser compiles at the next Eval, so this pair covers parsing and one evaluation.
        parser.SetExpr(formula);
        sum += parser.Eval();
    }
    return sum;
}

void BM_ParseFormulas_vs_muparser(benchmark::State& state) {
    OurSide ours;
    MuSide mu;
    // Both read the formulas alike: the sums agree before anything is timed.
    const double ourSum = ParseOurs(ours);
    const double muSum = ParseMu(mu);
    if (!SameResult(ourSum, muSum)) {
        state.SkipWithError("the evaluator and muparser disagree on the formulas");
        return;
    }
    bench::RunPairs(state, {[&] { return bench::TimeCall([&] { benchmark::DoNotOptimize(ParseOurs(ours)); }); }, {}},
                    {[&] { return bench::TimeCall([&] { benchmark::DoNotOptimize(ParseMu(mu)); }); }, {}});
}
// The time comes from the measurements inside RunPairs, not from the benchmark loop's own clock.
BENCHMARK(BM_ParseFormulas_vs_muparser)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_EvaluateFormulas_vs_muparser(benchmark::State& state) {
    OurSide ours;
    MuSide mu;
    // Declared after ours and mu, so trees and parsers are destroyed before the variables they
    // were built with.
    std::vector<std::unique_ptr<YExpression>> trees;
    std::vector<std::unique_ptr<mu::Parser>> parsers;
    for (int i = 0; i < kEvaluatedFormulas; ++i) {
        trees.push_back(YExpression::Parse(OurTexts()[static_cast<size_t>(i)], ours.variables));
        parsers.push_back(std::make_unique<mu::Parser>());
        mu.Define(*parsers.back());
        parsers.back()->SetExpr(Formulas()[static_cast<size_t>(i)]);
        // Makes muparser compile now; the timed passes then only evaluate.
        parsers.back()->Eval();
    }
    const auto runOurs = [&] {
        double sum = 0;
        for (int k = 0; k < kEvaluations; ++k) {
            // Both sides step through the same values: x from -0.5 to 0.49 and y from 1 down to
            // -0.98. Changing them on each pass keeps a result from being reused.
            ours.x->Set(k * 0.01 - 0.5);
            ours.y->Set(1.0 - k * 0.02);
            for (const auto& tree : trees) sum += tree->Evaluate(ours.variables);
        }
        return sum;
    };
    const auto runMu = [&] {
        double sum = 0;
        for (int k = 0; k < kEvaluations; ++k) {
            mu.x = k * 0.01 - 0.5;
            mu.y = 1.0 - k * 0.02;
            for (const auto& parser : parsers) sum += parser->Eval();
        }
        return sum;
    };
    // Compares totals over all passes, and brings both sides' data into use before the timing
    // starts.
    if (!SameResult(runOurs(), runMu())) {
        state.SkipWithError("the evaluator and muparser disagree on the formulas");
        return;
    }
    bench::RunPairs(state, {[&] { return bench::TimeCall([&] { benchmark::DoNotOptimize(runOurs()); }); }, {}},
                    {[&] { return bench::TimeCall([&] { benchmark::DoNotOptimize(runMu()); }); }, {}});
}
BENCHMARK(BM_EvaluateFormulas_vs_muparser)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    // The ratio is muparser's time over ours, so a figure above 1 means that our evaluator was
    // faster.
    std::printf("\nFormulas beside muparser, both in process (ratio = muparser time / ours):\n");
    std::printf("  parse 100,000 formulas (each evaluated once): %s (goal: >= 1.0)\n",
                bench::PairedText(bench::FindRun(runs, "BM_ParseFormulas_vs_muparser")).c_str());
    std::printf("  evaluate 1,000 parsed formulas 100 times:     %s (goal: >= 1.0)\n",
                bench::PairedText(bench::FindRun(runs, "BM_EvaluateFormulas_vs_muparser")).c_str());
});
} // namespace
