/*
 * Checks a formula language: a text is parsed with a table of variables into a tree, which is then
 * evaluated against that table. Two helpers wrap this, one returning the result and one the error
 * message. A third rewrites numbers as variables, so that the same formula is computed at
 * evaluation instead of being folded while parsing. Expected results come from hand-written tables
 * and from a Python script run as a child process, so python3 must be on the path.
 */
#include "gui/values/expressions/YExpression.h"

#include "core/YException.h"
#include "core/values/YRandomState.h"
#include "gui/control/ControlTestSupport.h"
#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
double Evaluate(const char* text, double x = 0.0) {
    YExpressionVariables variables;
    YBinding<double>* record = variables.Add(YString("x"), x);
    (void)record;
    // Parse throws on a malformed text, so callers that expect a number let the exception fail the
    // test.
    const std::unique_ptr<YExpression> tree = YExpression::Parse(YString::FromCString(text), variables);
    return tree->Evaluate(variables);
}

std::string ErrorOf(const std::string& text) {
    YExpressionVariables variables;
    variables.Add(YString("x"), 0.0);
    try {
        YExpression::Parse(YString::FromCString(text.c_str()), variables);
    } catch (const YException& e) {
        EXPECT_EQ(e.GetCode(), 0);
        return Narrow(e.GetMessage());
    }
    // An accepted text returns this marker, so a comparison with an expected message fails and
    // shows what happened.
    return "no error";
}

// The text with every number replaced by a variable of that value (written "(vN*1)" with wrap),
// evaluated: the tree then reads at evaluation what parsing would otherwise fold into constants.
double EvaluateThroughVariables(const std::string& text, bool wrap) {
    // Unlike the helpers above, this table has no "x", so texts passed here should not use it.
    YExpressionVariables variables;
    std::string rewritten;
    std::vector<double> values;
    for (size_t i = 0; i < text.size();) {
        // A digit after a letter or another digit belongs to a name, so "log10(2000)" becomes
        // "log10(v0)" and "f01" and "ln2" stay whole.
        const bool startsNumber = std::isdigit(static_cast<unsigned char>(text[i])) &&
                                  (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
        if (!startsNumber) {
            rewritten += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
        // An exponent counts only with a sign, as in the language itself, where "1e+3" is 1000 and
        // "1e3" is an error. Thus "3e-10" becomes one variable.
        if (end + 1 < text.size() && (text[end] == 'e' || text[end] == 'E') && (text[end + 1] == '+' || text[end + 1] == '-')) {
            end += 2;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        }
        const std::string name = "v" + std::to_string(values.size());
        values.push_back(std::stod(text.substr(i, end - i)));
        // The wrapped form makes the operand a computed product instead of a bare variable, which
        // reaches another way of reading it.
        rewritten += wrap ? "(" + name + "*1)" : name;
        i = end;
    }
    // The names have to be in the table before parsing. An unknown name is no error but counts as
    // 0, as "y+1" giving 1 shows, so a late one could go unnoticed.
    for (size_t k = 0; k < values.size(); ++k) variables.Add(YString::FromCString(("v" + std::to_string(k)).c_str()), values[k]);
    return YExpression::Parse(YString::FromCString(rewritten.c_str()), variables)->Evaluate(variables);
}

struct Case {
    const char* text;
    double expected;
};

// Results that follow from the grammar itself: precedence, grouping, the signs of numbers.
const Case kGrammarCases[] = {
    {"2^3^2", 64},           {"-2^2", 4},          {"2*-3", -6},         {"2--3", 5},
    {"10%3", 1},             {"5/0", 5e10},        {"-5/0", -5e10},      {"5/-0", 5e10},
    {"1e+3", 1000},          {"2E-2", 0.02},       {"1.5.2", 1.5},       {"1 2 3", 123},
    {"a-b-c", 0},            {"10-4-3", 3},        {"1<2<3", 1},         {"3>2>1", 0},
    {"max(1,2)^2", 4},       {"2+3*4", 14},        {"(2+3)*4", 20},      {"2*3^2", 18},
    {"1?2:3", 2},            {"0?2:3", 3},         {"1?0:1?5:6", 6},     {"1+1?7:8", 7},
    {"2^-sqrt(4)", 0.25},    {"-sqrt(4)^2", 4},    {"2*-x", -6},         {"X*2", 6},
    {"y+1", 1},              {"max(1,2", 2},       {"(1+2", 3},          {"1+2)", 3},
    {"!0", 1},               {"!3", 0},            {"!0+1", 2},          {"1==1+1e-11", 1},
    {"0.1+0.2==0.3", 1},     {"1!=1", 0},          {"1<=1", 1},          {"1>=2", 0},
    {"1&&0", 0},             {"1||0", 1},          {"1^^1", 0},          {"1^^0", 1},
    {"max 1", 0},            {"PI", 3.141592653589793}, {"E", 2.718281828459045},
    {"ln2", 0.6931471805599453}, {"sqrt2", 1.4142135623730951},
};

TEST(Expression, GrammarTable) {
    // Operators of one rank group from the left: "2^3^2" is 8^2, and "3>2>1" is 1>1, so 0. A sign
    // belongs to its number, so "-2^2" is 4. A zero divisor counts as 1e-10, which makes "5/0"
    // 5e10. White space is dropped first: "1 2 3" is 123, and "max 1" becomes the unknown name
    // "max1", so 0.
    for (const Case& c : kGrammarCases) {
        double value = 0;
        // The variable x is 3 here, so "2*-x" gives -6, and "X*2" gives 6 because names ignore
        // letter case.
        ASSERT_NO_THROW(value = Evaluate(c.text, -3 * -1.0)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
    }
    // The same without folding, where a number keeps its place in the grammar as a variable.
    for (const char* text : {"2^3^2", "10%3", "5/0", "2+3*4", "max(1,2)^2", "1?0:1?5:6", "1<2<3", "!0+1"}) {
        double folded = Evaluate(text);
        EXPECT_EQ(EvaluateThroughVariables(text, false), folded) << text;
        EXPECT_EQ(EvaluateThroughVariables(text, true), folded) << text;
    }
}

// Malformed texts and what they throw; "{0}" is the text without white space.
TEST(Expression, ErrorTable) {
    // Closing parentheses are lenient at the end of a text: the grammar table accepts "(1+2" and
    // "1+2)". In "1)+2" the parenthesis ends the expression early, and the text left after it is
    // the error. A number directly before a name or a parenthesis does not multiply.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "Expression '' is empty."},
        {"   ", "Expression '' is empty."},
        {"()", "Expression '()' is empty."},
        {"1e3", "Invalid floating point number."},
        {"1e", "Invalid floating point number."},
        {".5", "Expression '.5' could not be completely parsed."},
        {"2x", "Expression '2x' could not be completely parsed."},
        {"2(3)", "Expression '2(3)' could not be completely parsed."},
        {"max(1)", "Expression 'max(1)' is empty."},
        {"max+1", "Invalid function in 'max+1'."},
        {"sqrt", "Invalid function in 'sqrt'."},
        {"+1", "Not enough arguments for '+' in '+1'."},
        {"-", "Not enough arguments for '-' in '-'."},
        {"1*", "Not enough arguments for '*' in '1*'."},
        {"1)+2", "Expression '1)+2' terminated before ending."},
        {"1,2", "Expression '1,2' terminated before ending."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
}

// Deep nesting and long input end in an error, never in a stack overflow.
TEST(Expression, NestingAndLengthAreBounded) {
    // This text is both too long and too deep. The length message shows that the length is checked
    // before any descent into the parentheses.
    const std::string hundredThousand = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(ErrorOf(hundredThousand), "Expression is too long.");
    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message.
    EXPECT_EQ(ErrorOf(deep).rfind("Expression '((((", 0), 0u);
    EXPECT_NE(ErrorOf(deep).find("' is nested too deeply."), std::string::npos);
    std::string functions;
    // The calls are left unclosed on purpose: a missing closing parenthesis is accepted at the end
    // of a text, so the error has to come from the depth.
    for (int i = 0; i < 300; ++i) functions += "abs(";
    EXPECT_NE(ErrorOf(functions + "1").find("nested too deeply"), std::string::npos);
    // Within the limits a deep formula still parses: 200 levels and a long chain of sums and signs.
    EXPECT_EQ(Evaluate((std::string(200, '(') + "x" + std::string(200, ')')).c_str(), 2), 2);
    std::string sum = "x";
    // The chain has 1301 terms, far more than the 300 levels refused above, so a run of sums must
    // not count as nesting.
    for (int i = 0; i < 1300; ++i) sum += "+x";
    EXPECT_EQ(Evaluate(sum.c_str(), 1), 1301);
    // An even number of negations turns 5 into 1: the first gives 0, the second 1, and so on. An
    // odd number would give 0.
    EXPECT_EQ(Evaluate((std::string(4000, '!') + "x").c_str(), 5), 1);
    EXPECT_EQ(ErrorOf(std::string(YExpression::kMaxLength + 1, '1')), "Expression is too long.");
}

TEST(Expression, VariablesAreReadAtEvaluation) {
    YExpressionVariables variables;
    variables.Add(YString("x"), 1);
    variables.Add(YString("Gain"), 2);
    // Records are numbered in the order they were added, so 0 is "x".
    YBinding<double>* x = &variables.GetRecord(0);
    // The results below follow from x * 2 + 2: x = 1 gives 4, 3 gives 8, 10 gives 22 and -1 gives
    // 0.
    const std::unique_ptr<YExpression> tree = YExpression::Parse(YString("x*gain+GAIN"), variables);
    EXPECT_EQ(tree->Evaluate(variables), 4);
    x->Set(3);
    EXPECT_EQ(tree->Evaluate(variables), 8);
    // The record is replaced in place by a binding to this variable. The tree parsed earlier still
    // sees it, because it looks into the table at evaluation instead of keeping the binding it met
    // while parsing.
    double outside = 10;
    *x = YBinding<double>::To(outside);
    EXPECT_EQ(tree->Evaluate(variables), 22);
    outside = -1;
    EXPECT_EQ(tree->Evaluate(variables), 0);
    // Named constants and function names win over variables of the same name.
    YExpressionVariables shadows;
    shadows.Add(YString("pi"), 7);
    shadows.Add(YString("max"), 7);
    EXPECT_DOUBLE_EQ(YExpression::Parse(YString("pi"), shadows)->Evaluate(shadows), 3.141592653589793);
    EXPECT_THROW(YExpression::Parse(YString("max"), shadows), YException);
}

// Each evaluation of a "rand" node draws once, even in the branch a conditional does not take.
TEST(Expression, RandDrawsOncePerEvaluationOfItsNode) {
    YExpressionVariables variables;
    const std::unique_ptr<YExpression> tree = YExpression::Parse(YString("1?2:rand(10)"), variables);
    YRandomState& state = GetRandomState();
    // The generator is shared by the whole process, so its state is kept here and put back at the
    // end.
    const uint64_t saved = state.GetState();
    state.SetState(12345);
    EXPECT_EQ(tree->Evaluate(variables), 2);
    YRandomState expected(12345);
    expected.Draw();
    // Equal states mean exactly one draw: the constant result 2 alone would not show that the
    // untaken branch was evaluated.
    EXPECT_EQ(state.GetState(), expected.GetState());
    const std::unique_ptr<YExpression> draw = YExpression::Parse(YString("rand(10)"), variables);
    // A copy with the same state predicts the next draw without advancing the shared generator.
    const uint32_t r = YRandomState(state.GetState()).Draw();
    // The factor is 1 / 4294967295, so the largest 32-bit draw gives 1 and "rand(10)" covers 0 to
    // 10 with both ends.
    EXPECT_DOUBLE_EQ(draw->Evaluate(variables), 10 * (r * 2.3283064370807974e-10));
    state.SetState(saved);
}

// Every function, constant and operator of the language against Python's math module, which
// computes each from the same definitions independently of our code.
TEST(Expression, FunctionsAgreeWithPython) {
    // The right side spells out the language's own rules where they differ from Python's.
    // Logarithms raise their argument to at least 1e-10, so "log10(-1)" is -10. The remainder does
    // the same with its divisor, so "7.5%-2" divides by 1e-10, while 3e-10 stays as it is. Halves
    // round upwards, 2.5 to 3 and -2.5 to -2, whereas Python's round would give 2 for 2.5.
    const struct {
        const char* ours;
        const char* python;
    } cases[] = {
        {"max(3,-2)", "max(3,-2)"},
        {"min(3,-2)", "min(3,-2)"},
        {"limit(5,0,1)", "1"},
        {"limit(-5,0,1)", "0"},
        {"to01(5,0,10)", "0.5"},
        {"to01(15,0,10)", "1"},
        {"from01(0.25,2,6)", "3"},
        {"from01(2,2,6)", "6"},
        {"tom11(7.5,0,10)", "0.5"},
        {"fromm11(0,2,6)", "4"},
        {"fromm11(-3,2,6)", "2"},
        {"sqrt(2)", "math.sqrt(2)"},
        {"sqrt(-4)", "0"},
        {"sqr(-3)", "9"},
        {"abs(-2.5)", "2.5"},
        {"exp(1.5)", "math.exp(1.5)"},
        {"sin(0.7)", "math.sin(0.7)"},
        {"cos(0.7)", "math.cos(0.7)"},
        {"tan(0.7)", "math.tan(0.7)"},
        {"sinh(0.7)", "math.sinh(0.7)"},
        {"cosh(0.7)", "math.cosh(0.7)"},
        {"tanh(0.7)", "math.tanh(0.7)"},
        {"inv(8)", "1/8"},
        {"asin(0.3)", "math.asin(0.3)"},
        {"acos(0.3)", "math.acos(0.3)"},
        {"atan(3)", "math.atan(3)"},
        {"ln(10)", "math.log(10)"},
        {"ln(0)", "math.log(1e-10)"},
        {"log10(2000)", "math.log10(2000)"},
        {"log10(-1)", "-10"},
        {"log(8,2)", "math.log(8)/math.log(2)"},
        {"sgn(-0.5)", "-1"},
        {"sgn(0)", "0"},
        {"sgn(7)", "1"},
        {"floor(-2.5)", "math.floor(-2.5)"},
        {"ceil(-2.5)", "math.ceil(-2.5)"},
        {"round(2.5)", "3"},
        {"round(-2.5)", "-2"},
        {"rand(0)", "0"},
        {"f01(20000)", "1"},
        {"f01(632.4555320336759)", "(math.log(632.4555320336759)-math.log(20))/math.log(1000)"},
        {"f01(1)", "0"},
        {"ffrom01(0.5)", "20*1000**0.5"},
        {"ffrom01limit(2)", "math.exp(9.903487552536127)"},
        {"ffrom01limit(-1)", "math.exp(2.995732273553991)"},
        {"f01range(100,10,1000)", "0.5"},
        {"ffrom01range(0.5,10,1000)", "math.exp(math.log(10)+(math.log(1000)-math.log(10))*0.5)"},
        {"ffrom01rangelimit(3,10,1000)", "math.exp(math.log(1000))"},
        {"todb(10)", "20*math.log10(10)"},
        {"fromdb(-6)", "10**(-6/20)"},
        {"7.5%2", "math.fmod(7.5,2)"},
        {"-7.5%2", "math.fmod(-7.5,2)"},
        {"7.5%-2", "math.fmod(7.5,1e-10)"},
        {"5%0", "math.fmod(5,1e-10)"},
        {"5%1e-11", "math.fmod(5,1e-10)"},
        {"1%3e-10", "math.fmod(1,3e-10)"},
        {"2^0.5", "2**0.5"},
        {"pi*e", "math.pi*math.e"},
        {"ln2+sqrt2", "math.log(2)+math.sqrt(2)"},
    };
    std::string script = "import math\n";
    // Each case prints one line, in table order, which is how the results are matched later. The
    // repr form keeps enough digits to read back the same double.
    for (const auto& c : cases) script += std::string("print(repr(float(") + c.python + ")))\n";
    const std::string path = testing::TempDir() + "expression_oracle.py";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(script.c_str(), file);
    // Closing writes out the buffered text, which has to happen before the child process opens the
    // script.
    std::fclose(file);
    FILE* pipe = popen(("python3 '" + path + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The output is read to its end before waiting for the child. A nonzero status means the
    // script failed or python3 could not be started.
    ASSERT_EQ(pclose(pipe), 0) << output;
    std::istringstream lines(output);
    for (const auto& c : cases) {
        std::string line;
        // A missing line ends the test, since there is nothing left to compare the remaining cases
        // with.
        ASSERT_TRUE(std::getline(lines, line)) << c.ours;
        const double expected = std::stod(line);
        const double ours = Evaluate(c.ours);
        // The tolerance is relative, 5e-14 for an expected 0.5. The tiny second term leaves
        // practically no room when 0 is expected.
        EXPECT_NEAR(ours, expected, std::fabs(expected) * 1e-13 + 1e-300) << c.ours << " vs " << c.python;
        // Folded at parsing or computed at evaluation, through every way a node reads an operand.
        EXPECT_EQ(EvaluateThroughVariables(c.ours, false), ours) << c.ours;
        // These comparisons are exact, unlike the one with Python: folding and evaluation have to
        // compute bit for bit alike.
        EXPECT_EQ(EvaluateThroughVariables(c.ours, true), ours) << c.ours;
    }
}
} // namespace
