// The formula language's operators and functions, in the order in which names are looked up.

#include "gui/values/expressions/YExpressionOperator.h"

#include "core/values/YRandomState.h"
#include "gui/values/Decibels.h"
#include "gui/values/expressions/YExpression.h"

#include <cmath>

namespace {
// Results closer than this count as equal, and a magnitude below it counts as false.
constexpr double kEpsilon = 1e-10;
// ln 20 and ln 20000: the audible range on a logarithmic scale.
constexpr double kLn20 = 2.995732273553991;
constexpr double kLn20000 = 9.903487552536127;
// The width of that range, ln 20000 - ln 20, so adding kLn1000 times a position from 0 to 1 to
// kLn20 runs from 20 to 20000.
constexpr double kLn1000 = 6.907755278982137;
constexpr double kInverseLn1000 = 0.14476482730108395;
// 20 / ln 10, which turns a natural logarithm of an amplitude into decibels.
constexpr double kDecibelsPerNeper = 8.685889638065037;
// This is 1 / (2^32 - 1), slightly more than 2^-32, so the largest 32-bit draw times it gives 1;
// Rand treats that draw separately.
constexpr double kInverse2Pow32 = 2.3283064370807974e-10;

// A NaN fails the comparison and therefore counts as true.
bool IsFalse(double a) { return std::fabs(a) < kEpsilon; }
double Flag(bool condition) { return condition ? 1.0 : 0.0; }
// Raised to the tolerance when not above it, so that the logarithms stay finite.
double Guarded(double a) { return a > kEpsilon ? a : kEpsilon; }
// A NaN on either side loses to the other value, so the result is NaN only when both are. Limit
// relies on this, here and in Min.
double Max(double a, double b) { return std::isnan(a) || b > a ? b : a; }
double Min(double a, double b) { return std::isnan(a) || b < a ? b : a; }
// A NaN x becomes hi, because Min drops it. When lo is above hi, lo wins: Limit(5, 10, 0) takes
// Min(0, 5) = 0, then Max(10, 0) = 10.
double Limit(double x, double lo, double hi) { return Max(lo, Min(hi, x)); }
// A reversed range works: x = 2 from 10 to 0 gives -8 * -0.1 = 0.8. For an empty range the factor
// is infinite, so x below lo gives 0 and x above it 1; x equal to lo gives 0 * infinity, a NaN
// that Limit turns into 1.
double To01(double x, double lo, double hi) { return Limit((x - lo) * (1.0 / (hi - lo)), 0.0, 1.0); }

double Negate(const double* a) { return -*a; }
double Not(const double* a) { return Flag(IsFalse(*a)); }
double Add(const double* a, const double* b) { return *a + *b; }
double Subtract(const double* a, const double* b) { return *a - *b; }
double Multiply(const double* a, const double* b) { return *a * *b; }
double Divide(const double* a, const double* b) {
    double divisor = *b;
    // A divisor near zero is pushed out to the tolerance with its sign kept, so 1 / 0 yields 1e10
    // instead of infinity.
    if (std::fabs(divisor) < kEpsilon) divisor = divisor < 0 ? -kEpsilon : kEpsilon;
    return *a / divisor;
}
double Power(const double* a, const double* b) { return std::pow(*a, *b); }
// The result takes the sign of the dividend: -7 % 3 is -1. A zero or negative divisor is replaced
// by the tolerance, which leaves a magnitude below 1e-10.
double Remainder(const double* a, const double* b) { return std::fmod(*a, *b > kEpsilon ? *b : kEpsilon); }

double MaxOf(const double* a, const double* b) { return Max(*a, *b); }
double MinOf(const double* a, const double* b) { return Min(*a, *b); }
double LimitOf(const double* x, const double* lo, const double* hi) { return Limit(*x, *lo, *hi); }
double To01Of(const double* x, const double* lo, const double* hi) { return To01(*x, *lo, *hi); }
// The limit also holds x outside 0 to 1 at the ends: with 10 to 20, x = 1.5 gives 25 and then 20.
double From01(const double* x, const double* lo, const double* hi) {
    return Limit(*lo + (*hi - *lo) * *x, *lo, *hi);
}
double ToM11(const double* x, const double* lo, const double* hi) { return To01(*x, *lo, *hi) * 2.0 - 1.0; }
double FromM11(const double* x, const double* lo, const double* hi) {
    // (x + 1) * 0.5 brings -1 to 1 onto 0 to 1 first, so x = 0 between 10 and 20 gives 15.
    return Limit(*lo + (*hi - *lo) * (*x + 1.0) * 0.5, *lo, *hi);
}
// Negative input and NaN both fail the test and give 0.
double Sqrt(const double* a) { return *a > 0 ? std::sqrt(*a) : 0.0; }
double Sqr(const double* a) { return *a * *a; }
double Abs(const double* a) { return std::fabs(*a); }
double Exp(const double* a) { return std::exp(*a); }
double Sin(const double* a) { return std::sin(*a); }
double Cos(const double* a) { return std::cos(*a); }
double Tan(const double* a) { return std::tan(*a); }
double Sinh(const double* a) { return std::sinh(*a); }
double Cosh(const double* a) { return std::cosh(*a); }
double Tanh(const double* a) { return std::tanh(*a); }
double Inv(const double* a) { return 1.0 / *a; }
double Asin(const double* a) { return std::asin(*a); }
double Acos(const double* a) { return std::acos(*a); }
double Atan(const double* a) { return std::atan(*a); }
// The guard gives zero and negative input a floor of ln 1e-10, about -23.03.
double Ln(const double* a) { return std::log(Guarded(*a)); }
double Log10(const double* a) { return std::log10(Guarded(*a)); }
// The second operand is the base: log(8, 2) is 3.
double Log(const double* a, const double* b) { return std::log(Guarded(*a)) / std::log(Guarded(*b)); }
// Compares with exact zero, not with the tolerance, so 1e-12 gives 1 although IsFalse treats it as
// false.
double Sgn(const double* a) { return *a == 0 ? 0.0 : *a < 0 ? -1.0 : 1.0; }
double Floor(const double* a) { return std::floor(*a); }
double Ceil(const double* a) { return std::ceil(*a); }
// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
double Round(const double* a) { return std::floor(*a + 0.5); }
double Rand(const double* a) {
    const uint32_t r = GetRandomState().Draw();
    // The largest draw would scale to exactly 1; mapping it to 0 keeps u in [0, 1), so a positive
    // operand is never itself returned by the scaling.
    const double u = r == 0xFFFFFFFFu ? 0.0 : r * kInverse2Pow32;
    return *a * u;
}
// Position of a frequency on the logarithmic scale: 200 gives (5.298 - 2.996) / 6.908, about
// 0.333. Zero and negative input end at 0 through the guard and the limit.
double F01(const double* a) { return Limit((std::log(Guarded(*a)) - kLn20) * kInverseLn1000, 0.0, 1.0); }
// Not limited: 1 gives 20000, and positions outside 0 to 1 continue the curve beyond the range.
double FFrom01(const double* a) { return std::exp(*a * kLn1000 + kLn20); }
// The limit acts on the exponent, before exp, which bounds the result to 20 to 20000.
double FFrom01Limit(const double* a) { return std::exp(Limit(*a * kLn1000 + kLn20, kLn20, kLn20000)); }
double F01Range(const double* x, const double* lo, const double* hi) {
    const double low = std::log(Guarded(*lo));
    // With 100 to 10000, x = 1000 lies halfway and gives 0.5. Equal bounds divide by zero, and
    // Limit settles the result at 0 or 1 as in To01.
    return Limit((std::log(Guarded(*x)) - low) / (std::log(Guarded(*hi)) - low), 0.0, 1.0);
}
double FFrom01Range(const double* x, const double* lo, const double* hi) {
    const double low = std::log(Guarded(*lo));
    // Extrapolates outside 0 to 1: with 100 to 10000, x = 1.5 gives 100000.
    return std::exp(low + (std::log(Guarded(*hi)) - low) * *x);
}
double FFrom01RangeLimit(const double* x, const double* lo, const double* hi) {
    const double low = std::log(Guarded(*lo));
    const double high = std::log(Guarded(*hi));
    return std::exp(Limit(low + (high - low) * *x, low, high));
}
// The guard sets the floor at -200 dB; 0.5 gives about -6.02.
double ToDb(const double* a) { return std::log(Guarded(*a)) * kDecibelsPerNeper; }
double FromDb(const double* a) { return std::exp(*a * kNepersPerDecibel); }
double Equal(const double* a, const double* b) { return Flag(std::fabs(*a - *b) < kEpsilon); }
// Negates the "less than" test instead of using ">=", so a NaN operand makes this true and Equal
// false.
double NotEqual(const double* a, const double* b) { return Flag(!(std::fabs(*a - *b) < kEpsilon)); }
// The tolerance is subtracted here and added in LessOrEqual, so values that Equal accepts are
// neither less nor greater, yet satisfy both inclusive comparisons.
double Less(const double* a, const double* b) { return Flag(*a < *b - kEpsilon); }
double LessOrEqual(const double* a, const double* b) { return Flag(*a <= *b + kEpsilon); }
double Greater(const double* a, const double* b) { return Flag(*b < *a - kEpsilon); }
double GreaterOrEqual(const double* a, const double* b) { return Flag(*b <= *a + kEpsilon); }
double And(const double* a, const double* b) { return Flag(!IsFalse(*a) && !IsFalse(*b)); }
double Or(const double* a, const double* b) { return Flag(!IsFalse(*a) || !IsFalse(*b)); }
double Xor(const double* a, const double* b) { return Flag(IsFalse(*a) != IsFalse(*b)); }
double Conditional(const double* c, const double* t, const double* f) { return IsFalse(*c) ? *f : *t; }

using Operands = std::unique_ptr<YExpression>*;

// Moves the first r.arity operands into the new node, so the array must hold that many. The makers
// read the operand kinds before calling this, while the expressions are still in the array.
template <class Node> std::unique_ptr<YExpressionNode> Attach(const YExpressionOperator& r, Operands operands) {
    std::unique_ptr<YExpressionNode> node = std::make_unique<Node>(r);
    for (int32_t i = 0; i < r.arity; ++i) node->SetOperand(i, std::move(operands[i]));
    return node;
}

// F is a template argument, so the choice of computing function is fixed in the node's type. A
// constant operand takes the general Node form here.
template <YExpressionOperator::Unary F> std::unique_ptr<YExpressionNode> MakeUnary(const YExpressionOperator& r, Operands operands) {
    if (GetOperandKind(*operands[0]) == YOperandKind::Variable)
        return Attach<YExpressionUnary<F, YOperandKind::Variable>>(r, operands);
    return Attach<YExpressionUnary<F, YOperandKind::Node>>(r, operands);
}

// Second step of the binary choice: the left kind is already fixed as A, and the right operand
// selects the node type. Together with MakeBinary this gives nine node types for each F.
template <YExpressionOperator::Binary F, YOperandKind A>
std::unique_ptr<YExpressionNode> MakeBinaryWithLeft(const YExpressionOperator& r, Operands operands) {
    switch (GetOperandKind(*operands[1])) {
    case YOperandKind::Constant: return Attach<YExpressionBinary<F, A, YOperandKind::Constant>>(r, operands);
    case YOperandKind::Variable: return Attach<YExpressionBinary<F, A, YOperandKind::Variable>>(r, operands);
    default: return Attach<YExpressionBinary<F, A, YOperandKind::Node>>(r, operands);
    }
}

template <YExpressionOperator::Binary F> std::unique_ptr<YExpressionNode> MakeBinary(const YExpressionOperator& r, Operands operands) {
    switch (GetOperandKind(*operands[0])) {
    case YOperandKind::Constant: return MakeBinaryWithLeft<F, YOperandKind::Constant>(r, operands);
    case YOperandKind::Variable: return MakeBinaryWithLeft<F, YOperandKind::Variable>(r, operands);
    default: return MakeBinaryWithLeft<F, YOperandKind::Node>(r, operands);
    }
}

// Uses one node type whatever the operand kinds; the scheme of the binary nodes would need 27.
template <YExpressionOperator::Ternary F>
std::unique_ptr<YExpressionNode> MakeTernary(const YExpressionOperator& r, Operands operands) {
    return Attach<YExpressionTernary<F>>(r, operands);
}

// Lies between the prefix operators at 0 and "^" at 20.
constexpr int32_t kFunctionPrecedence = 10;

template <YExpressionOperator::Unary F>
constexpr YExpressionOperator Unary(const char* name, int32_t precedence, int32_t function, bool varies = false) {
    // The initialisers are positional and must follow the field order of YExpressionOperator.
    // Arity, function slot and maker are set together from F, so a record cannot mix them.
    return {1, precedence, function, name, F, nullptr, nullptr, &MakeUnary<F>, varies};
}
template <YExpressionOperator::Binary F>
constexpr YExpressionOperator Binary(const char* name, int32_t precedence, int32_t function = 0) {
    return {2, precedence, function, name, nullptr, F, nullptr, &MakeBinary<F>, false};
}
template <YExpressionOperator::Ternary F>
constexpr YExpressionOperator Ternary(const char* name, int32_t precedence, int32_t function = 0) {
    return {3, precedence, function, name, nullptr, nullptr, F, &MakeTernary<F>, false};
}
// The three Function templates share a name; the signature of F selects the one that fits, and
// with it the arity. Only the unary form can mark a record as varying.
template <YExpressionOperator::Unary F> constexpr YExpressionOperator Function(const char* name, bool varies = false) {
    return Unary<F>(name, kFunctionPrecedence, 1, varies);
}
template <YExpressionOperator::Binary F> constexpr YExpressionOperator Function(const char* name) {
    return Binary<F>(name, kFunctionPrecedence, 1);
}
template <YExpressionOperator::Ternary F> constexpr YExpressionOperator Function(const char* name) {
    return Ternary<F>(name, kFunctionPrecedence, 1);
}

// Positions matter: the header's constants expect the prefix records at 0 and 1 and the infix ones
// from 2. "-" occurs at both 0 and 3, so the name alone does not tell negation from subtraction.
// An insertion must also raise kExpressionOperatorCount. The "?" record has no maker, so code must
// not call makeNode on it.
const YExpressionOperator kOperators[kExpressionOperatorCount] = {
    Unary<&Negate>("-", 0, 0),
    Unary<&Not>("!", 0, 0),
    Binary<&Add>("+", 40),
    Binary<&Subtract>("-", 40),
    Binary<&Multiply>("*", 30),
    Binary<&Divide>("/", 30),
    Binary<&Power>("^", 20),
    Binary<&Remainder>("%", 20),
    Function<&MaxOf>("max"),
    Function<&MinOf>("min"),
    Function<&LimitOf>("limit"),
    Function<&To01Of>("to01"),
    Function<&From01>("from01"),
    Function<&ToM11>("tom11"),
    Function<&FromM11>("fromm11"),
    Function<&Sqrt>("sqrt"),
    Function<&Sqr>("sqr"),
    Function<&Abs>("abs"),
    Function<&Exp>("exp"),
    Function<&Sin>("sin"),
    Function<&Cos>("cos"),
    Function<&Tan>("tan"),
    Function<&Sinh>("sinh"),
    Function<&Cosh>("cosh"),
    Function<&Tanh>("tanh"),
    Function<&Inv>("inv"),
    Function<&Asin>("asin"),
    Function<&Acos>("acos"),
    Function<&Atan>("atan"),
    Function<&Ln>("ln"),
    Function<&Log10>("log10"),
    Function<&Log>("log"),
    Function<&Sgn>("sgn"),
    Function<&Floor>("floor"),
    Function<&Ceil>("ceil"),
    Function<&Round>("round"),
    Function<&Rand>("rand", true),
    Function<&F01>("f01"),
    Function<&FFrom01>("ffrom01"),
    Function<&FFrom01Limit>("ffrom01limit"),
    Function<&F01Range>("f01range"),
    Function<&FFrom01Range>("ffrom01range"),
    Function<&FFrom01RangeLimit>("ffrom01rangelimit"),
    Function<&ToDb>("todb"),
    Function<&FromDb>("fromdb"),
    Binary<&Equal>("==", 50),
    Binary<&NotEqual>("!=", 50),
    Binary<&Less>("<", 50),
    Binary<&LessOrEqual>("<=", 50),
    Binary<&Greater>(">", 50),
    Binary<&GreaterOrEqual>(">=", 50),
    Binary<&And>("&&", 60),
    Binary<&Or>("||", 60),
    Binary<&Xor>("^^", 60),
    // "?" only completes the condition; ":" is the node that waits for the "else" part.
    {0, 100, 0, "?", nullptr, nullptr, nullptr, nullptr, false},
    Ternary<&Conditional>(":", 100),
};
} // namespace

// The pointer carries no length; kExpressionOperatorCount bounds it. The records have static
// storage, so nodes may keep references to them.
const YExpressionOperator* GetExpressionOperators() { return kOperators; }
