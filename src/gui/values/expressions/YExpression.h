#pragma once

#include "core/text/YString.h"
#include "gui/values/expressions/YExpressionOperator.h"
#include "gui/values/expressions/YExpressionVariables.h"

#include <cstdint>
#include <memory>

// A formula parsed into a tree of nodes, evaluated as often as needed with the variables' values
// of the moment. A tree never changes after parsing; deleting the root deletes the whole tree.
class YExpression {
public:
    // The longest formula accepted, white space removed, and the deepest nesting of parentheses
    // and argument lists: beyond them parsing fails instead of exhausting the stack.
    static constexpr int32_t kMaxLength = 4096;
    static constexpr int32_t kMaxNesting = 256;

    YExpression() = default;
    YExpression(const YExpression&) = delete;
    YExpression& operator=(const YExpression&) = delete;
    virtual ~YExpression();

    virtual double Evaluate(const YExpressionVariables& variables) const = 0;
    // True, with the value, for a node whose result is fixed.
    virtual bool GetConstant(double& value) const;
    // True, with the index, for a node that reads a variable.
    virtual bool GetVariable(int32_t& index) const;

    // Parses the text (white space is ignored) against the declared variables, which must be the
    // same object later passed to Evaluate. Throws YException (code 0) on a malformed text.
    static std::unique_ptr<YExpression> Parse(const YString& text, const YExpressionVariables& variables);
};

class YExpressionConstant final : public YExpression {
public:
    explicit YExpressionConstant(double value) : m_value(value) {}
    double Evaluate(const YExpressionVariables&) const override { return m_value; }
    bool GetConstant(double& value) const override;

private:
    double m_value;
};

class YExpressionVariable final : public YExpression {
public:
    explicit YExpressionVariable(int32_t index) : m_index(index) {}
    double Evaluate(const YExpressionVariables& variables) const override { return variables.GetValue(m_index); }
    bool GetVariable(int32_t& index) const override;

private:
    int32_t m_index;
};

// How a node reads one of its operands: through the operand's own Evaluate, or directly, for a
// constant or a variable, without a virtual call.
enum class YOperandKind { Node, Constant, Variable };

// An operator or function node: its table record and the operands the parser attaches.
class YExpressionNode : public YExpression {
public:
    const YExpressionOperator& GetOperator() const { return m_operator; }
    int32_t GetArity() const { return m_operator.arity; }
    void SetOperand(int32_t index, std::unique_ptr<YExpression> operand);
    const YExpression& GetOperand(int32_t index) const { return *m_operands[index]; }

protected:
    explicit YExpressionNode(const YExpressionOperator& record) : m_operator(record) {}

    template <YOperandKind Kind> double Fetch(int32_t index, const YExpressionVariables& variables) const {
        if constexpr (Kind == YOperandKind::Constant)
            return m_constants[index];
        else if constexpr (Kind == YOperandKind::Variable)
            return variables.GetValue(m_indexes[index]);
        else
            return m_operands[index]->Evaluate(variables);
    }

    const YExpressionOperator& m_operator;
    std::unique_ptr<YExpression> m_operands[3];
    double m_constants[3] = {};
    int32_t m_indexes[3] = {};
};

// How a node reads the operand.
YOperandKind GetOperandKind(const YExpression& operand);

// The nodes of one computing function and one way of reading each operand, so that evaluating
// a node is one virtual call with the function inlined. Operands are evaluated from the last to
// the first.
template <YExpressionOperator::Unary F, YOperandKind A> class YExpressionUnary final : public YExpressionNode {
public:
    explicit YExpressionUnary(const YExpressionOperator& record) : YExpressionNode(record) {}
    double Evaluate(const YExpressionVariables& variables) const override {
        const double a = Fetch<A>(0, variables);
        return F(&a);
    }
};

template <YExpressionOperator::Binary F, YOperandKind A, YOperandKind B>
class YExpressionBinary final : public YExpressionNode {
public:
    explicit YExpressionBinary(const YExpressionOperator& record) : YExpressionNode(record) {}
    double Evaluate(const YExpressionVariables& variables) const override {
        const double b = Fetch<B>(1, variables);
        const double a = Fetch<A>(0, variables);
        return F(&a, &b);
    }
};

template <YExpressionOperator::Ternary F> class YExpressionTernary final : public YExpressionNode {
public:
    explicit YExpressionTernary(const YExpressionOperator& record) : YExpressionNode(record) {}
    double Evaluate(const YExpressionVariables& variables) const override {
        const double c = m_operands[2]->Evaluate(variables);
        const double b = m_operands[1]->Evaluate(variables);
        const double a = m_operands[0]->Evaluate(variables);
        return F(&a, &b, &c);
    }
};
