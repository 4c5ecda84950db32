#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "gui/control/YBinding.h"

#include <cstdint>
#include <vector>

// The variables of formulas: names declared by the caller, each with a value record that the
// caller writes between evaluations or points at a double of its own. A parsed formula refers
// to a variable by its index, so the same object must be handed to Parse and Evaluate.
class YExpressionVariables {
public:
    YExpressionVariables();
    YExpressionVariables(const YExpressionVariables&) = delete;
    YExpressionVariables& operator=(const YExpressionVariables&) = delete;
    ~YExpressionVariables();

    // Declares a variable; its index is the number declared before it. A later Add may move the
    // records, so take record pointers after the last declaration.
    YBinding<double>* Add(const YString& name, double initialValue);

    int32_t GetCount() const { return static_cast<int32_t>(m_values.size()); }
    const YString& GetName(int32_t index) const { return m_names[index]; }
    YBinding<double>& GetRecord(int32_t index) { return m_values[static_cast<size_t>(index)]; }
    // The index of a name compared without case and accents; -1 when none is declared.
    int32_t Find(const YString& name) const;
    // The value a variable designates at this moment; 0 for an index this object never declared.
    double GetValue(int32_t index) const {
        return static_cast<uint32_t>(index) < m_values.size() ? m_values[static_cast<size_t>(index)].Get() : 0.0;
    }

private:
    static constexpr size_t kInlineRecords = 16;

    std::vector<YBinding<double>> m_values;
    YStringArray m_names;
};
