// Parsing formulas into node trees: an operator-precedence parse over the text without white
// space, one operand stack and one operator stack shared by the nested sequences.

#include "gui/values/expressions/YExpression.h"

#include "core/YException.h"
#include "core/format/YFormatScanner.h"
#include "core/format/YFormatter.h"

#include <vector>

YExpression::~YExpression() = default;

bool YExpression::GetConstant(double&) const { return false; }

bool YExpression::GetVariable(int32_t&) const { return false; }

bool YExpressionVariable::GetVariable(int32_t& index) const {
    index = m_index;
    return true;
}

// Copies a constant's value or a variable's index beside the operand, so that Fetch can read it
// without a virtual call. The operand must not be null, and both reads come before the move
// empties it.
void YExpressionNode::SetOperand(int32_t index, std::unique_ptr<YExpression> operand) {
    operand->GetConstant(m_constants[index]);
    operand->GetVariable(m_indexes[index]);
    m_operands[index] = std::move(operand);
}

YOperandKind GetOperandKind(const YExpression& operand) {
    double value;
    int32_t index;
    if (operand.GetConstant(value)) return YOperandKind::Constant;
    if (operand.GetVariable(index)) return YOperandKind::Variable;
    return YOperandKind::Node;
}

bool YExpressionConstant::GetConstant(double& value) const {
    value = m_value;
    return true;
}

namespace {
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// Where an operator token ends: before the next letter, digit, "!", "(", "-" or ",".
bool EndsOperatorToken(char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'!' || c == u'(' || c == u'-' || c == u','; }

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
// Table names and the named constants are ASCII; a token matches when it has their length and
// their letters in either case.
bool MatchesName(const char16_t* token, int32_t length, const char* name) {
    int32_t i = 0;
    for (; i < length; ++i) {
        // The end of the name is tested before its letter, so a longer token never reads past it;
        // the return below rejects a token that is only the start of a name.
        if (name[i] == 0 || FoldAscii(token[i]) != FoldAscii(static_cast<unsigned char>(name[i]))) return false;
    }
    return name[i] == 0;
}

// These names are looked up before operators and variables, so a variable called e or PI is never
// reached.
struct NamedConstant {
    const char* name;
    double value;
};
constexpr NamedConstant kConstants[] = {
    {"pi", 3.141592653589793},
    {"e", 2.718281828459045},
    {"ln2", 0.6931471805599453},
    {"sqrt2", 1.4142135623730951},
};

// Reads the text from left to right, holding operands and operators on two stacks until precedence
// allows a node to be built. Nested sequences share the stacks but work only above the sizes they
// found, so an inner one cannot use up outer entries.
class YExpressionParser {
public:
    YExpressionParser(const YString& text, const YExpressionVariables& variables)
        : m_text(text), m_chars(text.GetWideText()), m_length(text.GetLength()), m_variables(variables) {}

    std::unique_ptr<YExpression> Parse() {
        int32_t position = 0;
        std::unique_ptr<YExpression> root = ParseSequence(position);
        // A ")" or "," without an opening ends the outermost sequence early: "2)+3" stops with
        // "+3" left over.
        if (position < m_length) Fail("Expression '{0}' terminated before ending.");
        return root;
    }

private:
    [[noreturn]] void Fail(const char* message) const {
        throw YException(YFormatter(YString::FromCString(message)).AddText(m_text));
    }

    std::unique_ptr<YExpression> ParseSequence(int32_t& position);
    // Expects position just after the "(" or "," that opens the sequence, which consumes its own
    // closing character. The depth count bounds the recursion.
    void ParseNested(int32_t& position) {
        if (++m_depth > YExpression::kMaxNesting) Fail("Expression '{0}' is nested too deeply.");
        m_operands.push_back(ParseSequence(position));
        --m_depth;
    }
    void ParseNumber(int32_t& position);
    // The record a token names; -1 when it names none.
    int32_t FindRecord(const char16_t* token, int32_t length, bool prefixPlace) const;
    // Handles a name or an operator token; returns whether an operator was pushed.
    bool TakeToken(int32_t start, int32_t& position, size_t operandBase, size_t operatorBase, bool justOperator);
    void Reduce(size_t operandBase, size_t operatorBase, int32_t limit, bool stopAtPrefix);
    void PushOperand(std::unique_ptr<YExpression> operand) { m_operands.push_back(std::move(operand)); }

    const YString& m_text;
    const char16_t* m_chars;
    int32_t m_length;
    const YExpressionVariables& m_variables;
    // The stacks of every sequence being parsed, each sequence above the entries it found there.
    std::vector<std::unique_ptr<YExpression>> m_operands;
    std::vector<const YExpressionOperator*> m_operators;
    int32_t m_depth = 0;
};

// Parses up to a ")", a "," or the end of the text and returns exactly one tree, leaving both
// stacks at the sizes it found.
std::unique_ptr<YExpression> YExpressionParser::ParseSequence(int32_t& position) {
    const size_t operandBase = m_operands.size();
    const size_t operatorBase = m_operators.size();
    bool justOperator = false;
    while (position < m_length) {
        const char16_t c = m_chars[position];
        if (c == u'(') {
            ++position;
            ParseNested(position);
            justOperator = false;
        } else if (c == u')' || c == u',') {
            ++position;
            break;
        } else if (IsDigit(c) || (c == u'-' && justOperator && position + 1 < m_length && IsDigit(m_chars[position + 1]))) {
            // A "-" belongs to the number only right after an operator: 2*-3 reads the constant
            // -3, while in 2-3 and at the start of a sequence it goes to TakeToken.
            ParseNumber(position);
            justOperator = false;
        } else {
            // The first character is taken whatever it is, so each round advances and "-" or "!"
            // can begin a token although they end one.
            const int32_t start = position++;
            if (IsLetter(c)) {
                while (position < m_length && (IsLetter(m_chars[position]) || IsDigit(m_chars[position]))) ++position;
            } else {
                while (position < m_length && !EndsOperatorToken(m_chars[position])) ++position;
            }
            justOperator = TakeToken(start, position, operandBase, operatorBase, justOperator);
        }
    }
    Reduce(operandBase, operatorBase, 65535, false);
    const size_t count = m_operands.size() - operandBase;
    if (count == 0) Fail("Expression '{0}' is empty.");
    // "2pi" ends here: two operands stand side by side with no operator to join them.
    if (count > 1) Fail("Expression '{0}' could not be completely parsed.");
    std::unique_ptr<YExpression> tree = std::move(m_operands.back());
    m_operands.pop_back();
    return tree;
}

void YExpressionParser::ParseNumber(int32_t& position) {
    const int32_t start = position;
    if (m_chars[position] == u'-') ++position;
    while (position < m_length && (IsDigit(m_chars[position]) || m_chars[position] == u'.')) ++position;
    if (position < m_length && (m_chars[position] == u'e' || m_chars[position] == u'E')) {
        // An exponent needs its sign: 2e+3 is read, while 2e3 and 2e throw.
        if (position + 1 >= m_length || (m_chars[position + 1] != u'+' && m_chars[position + 1] != u'-'))
            throw YException(YString("Invalid floating point number."));
        position += 2;
        while (position < m_length && IsDigit(m_chars[position])) ++position;
    }
    PushOperand(std::make_unique<YExpressionConstant>(TextToDouble(YString(m_chars + start, position - start))));
}

int32_t YExpressionParser::FindRecord(const char16_t* token, int32_t length, bool prefixPlace) const {
    if (prefixPlace && length == 1 && token[0] == u'-') return kPrefixMinusRecord;
    if (prefixPlace && length == 1 && token[0] == u'!') return kPrefixNotRecord;
    const YExpressionOperator* records = GetExpressionOperators();
    for (int32_t i = kFirstInfixRecord; i < kExpressionOperatorCount; ++i) {
        if (MatchesName(token, length, records[i].name)) return i;
    }
    return -1;
}

// Tries a named constant, then an operator or function, then a variable. The result becomes
// justOperator, which helps decide whether a following "-" or "!" is a prefix.
bool YExpressionParser::TakeToken(int32_t start, int32_t& position, size_t operandBase, size_t operatorBase,
                                  bool justOperator) {
    const char16_t* token = m_chars + start;
    const int32_t length = position - start;
    if (IsLetter(token[0])) {
        for (const NamedConstant& constant : kConstants) {
            if (MatchesName(token, length, constant.name)) {
                PushOperand(std::make_unique<YExpressionConstant>(constant.value));
                return false;
            }
        }
    }
    // Prefix place is the start of a sequence or the place right after an operator; operandBase
    // makes this hold again inside each parenthesis.
    const int32_t found = FindRecord(token, length, m_operands.size() == operandBase || justOperator);
    if (found < 0) {
        // Unknown names and operator tokens are no error: a variable, or else the value 0.
        const int32_t variable = m_variables.Find(YString(token, length));
        if (variable >= 0)
            PushOperand(std::make_unique<YExpressionVariable>(variable));
        else
            PushOperand(std::make_unique<YExpressionConstant>(0.0));
        return false;
    }
    const YExpressionOperator& record = GetExpressionOperators()[found];
    // A prefix operator or a function owns nothing to its left: reducing before pushing it would
    // hand a waiting prefix operator the operand of an earlier infix operator (2^-sqrt(4) would
    // become (-2)^2).
    const bool prefix = found == kPrefixMinusRecord || found == kPrefixNotRecord || record.function != 0;
    // Operators to the left that bind as tightly or tighter get their operands first: in 8-3-2 the
    // second "-" builds 8-3, so the result is 3, not 7.
    if (!prefix) Reduce(operandBase, operatorBase, record.precedence, true);
    if (record.arity > 0) m_operators.push_back(&record);
    if (record.function == 0) return true;
    if (position >= m_length || m_chars[position] != u'(') Fail("Invalid function in '{0}'.");
    ++position;
    // Each round consumes one argument and the "," or ")" after it. The arguments wait on the
    // operand stack, and the function on the operator stack, until a later Reduce joins them.
    for (int32_t i = 0; i < record.arity; ++i) ParseNested(position);
    return false;
}

// Builds nodes from the top of the stacks until an operator's precedence number exceeds limit;
// smaller numbers bind tighter. It stops at operatorBase, so a nested sequence never completes an
// operator of the outer one.
void YExpressionParser::Reduce(size_t operandBase, size_t operatorBase, int32_t limit, bool stopAtPrefix) {
    while (m_operators.size() > operatorBase) {
        const YExpressionOperator& record = *m_operators.back();
        if (record.precedence > limit) return;
        const size_t available = m_operands.size() - operandBase;
        if (available < static_cast<size_t>(record.arity)) {
            // While text may still follow, an operator with one operand can go on waiting for it;
            // at the end of a sequence a missing operand is an error, as in "2+".
            if (stopAtPrefix && record.arity < 2) return;
            throw YException(YFormatter(YString("Not enough arguments for '{0}' in '{1}'."))
                                 .AddText(YString::FromCString(record.name))
                                 .AddText(m_text));
        }
        const size_t first = m_operands.size() - static_cast<size_t>(record.arity);
        // Folding needs fixed operands and a record that does not vary: in (2*3)+x, the product
        // becomes the constant 6 before the sum is built.
        bool constant = !record.varies;
        for (size_t i = first; i < m_operands.size(); ++i) {
            double ignored;
            constant = constant && m_operands[i]->GetConstant(ignored);
        }
        std::unique_ptr<YExpressionNode> node = record.makeNode(record, &m_operands[first]);
        // makeNode must have taken the operands by now, since whatever is left in these places is
        // destroyed. record stays valid after the pop because it refers to the table.
        m_operands.resize(first);
        m_operators.pop_back();
        // A node over fixed operands gives the same result at every evaluation: keep the result.
        if (constant)
            PushOperand(std::make_unique<YExpressionConstant>(node->Evaluate(m_variables)));
        else
            PushOperand(std::move(node));
    }
}
} // namespace

std::unique_ptr<YExpression> YExpression::Parse(const YString& text, const YExpressionVariables& variables) {
    YString clean = text;
    clean.RemoveWhitespace();
    if (clean.GetLength() > kMaxLength) throw YException(YString("Expression is too long."));
    if (clean.IsEmpty()) throw YException(YFormatter(YString("Expression '{0}' is empty.")).AddText(clean));
    // The parser refers to clean and its characters, so clean must outlive it; the finished tree
    // keeps no reference to either.
    return YExpressionParser(clean, variables).Parse();
}
