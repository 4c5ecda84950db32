/*
 * Keeps names and value records in parallel arrays, so one position serves as the variable's index
 * in both.
 */
#include "gui/values/expressions/YExpressionVariables.h"

YExpressionVariables::YExpressionVariables() { m_values.reserve(kInlineRecords); }

YExpressionVariables::~YExpressionVariables() = default;

YBinding<double>* YExpressionVariables::Add(const YString& name, double initialValue) {
    m_names.Add(name);
    m_values.emplace_back(initialValue);
    return &m_values.back();
}

int32_t YExpressionVariables::Find(const YString& name) const {
    for (int32_t i = 0; i < m_names.GetCount(); ++i) {
        // A name declared twice resolves to its first declaration.
        if (m_names[i].CompareNoCase(name) == 0) return i;
    }
    return -1;
}
