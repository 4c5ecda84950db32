// The randomizer: one stored preset drawn as the base, a few more mixed into it, the result handed
// to the target, which may add randomness of its own. Every draw comes from the program-wide
// generator in a fixed order, so one seed gives one result.

#include "core/YException.h"
#include "core/values/YRandomState.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"

#include <algorithm>
#include <cmath>

using namespace presetkeys;

namespace {

int32_t IntAttribute(YXMLItem& item, const char* key, int32_t fallback) {
    const YXMLAttributeNode* node = item.FindAttribute(YHashedString(YString::FromCString(key)));
    return node ? node->GetValue().ToInt32() : fallback;
}

// Walks the candidates subtracting weights from r (drawn below the total, or the total itself
// when that is not above 0); the first after which r is 0 or less wins. -1 when none does.
int32_t WeightedChoice(const std::vector<int32_t>& weights) {
    int64_t total = 0;
    for (int32_t weight : weights) total += weight;
    const int32_t total32 = static_cast<int32_t>(total);
    int64_t r = total32 > 0 ? GetRandomState().Draw() % static_cast<uint32_t>(total32) : total32;
    for (size_t i = 0; i < weights.size(); ++i) {
        r -= weights[i];
        if (r <= 0) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t MixCount(YXMLItem& source, int32_t poolSize, bool multi) {
    if (const YXMLAttributeNode* iterations = source.FindAttribute("Iterations"))
        return iterations->GetValue().ToInt32();
    const int32_t c = poolSize;
    if (multi) return std::max(std::min(c, 3), std::min(c / 2, 8));
    const int32_t k = static_cast<int32_t>(std::pow(static_cast<double>(c), 0.4));
    return std::clamp(k, 1, 7);
}

} // namespace

int32_t YPresetManager::RunRandomizer() {
    LoadPresets();
    YXMLItem* randomizer =
        m_document.FindSubItemWithAttribute(kDirectory, kFolderName, TextValue(kRandomizer));
    bool multi = false;
    if (!randomizer || (GetRandomState().Draw() & 1u) != 0) {
        if (YXMLItem* multiFolder =
                m_document.FindSubItemWithAttribute(kDirectory, kFolderName, TextValue(kRandomizerMulti))) {
            randomizer = multiFolder;
            multi = true;
        }
    }

    YXMLItem* source = randomizer ? randomizer : &m_document;
    bool postProcessing = true;
    if (randomizer) {
        std::vector<YXMLItem*> variants;
        std::vector<int32_t> weights;
        for (YXMLItem* sub = randomizer->GetFirstSubItem(); sub; sub = sub->GetNext()) {
            if (!IsFolderItem(*sub)) continue;
            variants.push_back(sub);
            weights.push_back(IntAttribute(*sub, "Probability", 100));
        }
        if (!variants.empty()) {
            const int32_t chosen = WeightedChoice(weights);
            if (chosen >= 0) {
                source = variants[static_cast<size_t>(chosen)];
                postProcessing = IntAttribute(*source, "AllowPostProcessing", 1) != 0;
            }
        }
    }

    YPresetList pool;
    CollectPresets(*source, pool, false);
    const int32_t n = static_cast<int32_t>(pool.size());
    bool loadFailed = false;
    if (n >= 2) {
        size_t base = 0;
        if (pool.front()->FindAttribute("Probability")) {
            std::vector<int32_t> weights;
            for (YXMLItem* preset : pool) weights.push_back(IntAttribute(*preset, "Probability", 100));
            // Negative weights can end the walk without a choice; the first preset is taken then.
            base = static_cast<size_t>(std::max(WeightedChoice(weights), 0));
        } else {
            base = GetRandomState().Draw() % static_cast<uint32_t>(n);
        }
        YXMLItem generated;
        ExpandPreset(*pool[base], generated);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(base));

        if (IntAttribute(*source, "Merge", 1) != 0) {
            const int32_t k = MixCount(*source, static_cast<int32_t>(pool.size()), multi);
            for (int32_t i = 0; i < k && !pool.empty(); ++i) {
                const size_t index = GetRandomState().Draw() % static_cast<uint32_t>(pool.size());
                YXMLItem mixed;
                ExpandPreset(*pool[index], mixed);
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
                generated.RandomMerge(mixed, true);
                CopySharedAttributes(mixed, generated);
            }
        }
        CopySharedAttributes(*source, generated);
        generated.GetOrAddSubItem("ActivePreset").SetAttribute("Edit", Int8Value(1));
        SetPresetMark(generated, true);
        try {
            loadFailed = !m_target || !m_target->LoadPreset(generated, m_ownerControl);
        } catch (const YException&) {
            loadFailed = true;
        }
    }

    ClearCurrent();
    if (postProcessing && m_target) m_target->RandomizePreset();
    OnRandomized.ExecuteImmediately(YNotifyEventArgs{nullptr, this, 0});
    if (loadFailed) return 0;
    FireLoaded();
    return multi ? n * n : n;
}
