#pragma once

#include <cstdint>
#include <memory>

class YExpression;
class YExpressionNode;

// One record of the formula language's operator and function table: prefix operators, infix
// operators, named functions and the two halves of the conditional. A smaller precedence binds
// more tightly. The computing function that matches the arity is set; the node maker builds the
// node that calls it.
struct YExpressionOperator {
    using Unary = double (*)(const double* a);
    using Binary = double (*)(const double* a, const double* b);
    using Ternary = double (*)(const double* a, const double* b, const double* c);
    // Builds the node over the operands (as many as the arity), taking them over.
    using NodeMaker = std::unique_ptr<YExpressionNode> (*)(const YExpressionOperator& record,
                                                           std::unique_ptr<YExpression>* operands);

    int32_t arity;
    int32_t precedence;
    int32_t function; // 1: a named function that takes a parenthesised argument list
    const char* name;
    Unary unary;
    Binary binary;
    Ternary ternary;
    NodeMaker makeNode;
    // Draws from the program's random generator, so two evaluations may differ.
    bool varies;
};

// The 56 records in look-up order: the prefix minus and not, then "+" to ":".
const YExpressionOperator* GetExpressionOperators();
constexpr int32_t kExpressionOperatorCount = 56;
constexpr int32_t kPrefixMinusRecord = 0;
constexpr int32_t kPrefixNotRecord = 1;
constexpr int32_t kFirstInfixRecord = 2;
