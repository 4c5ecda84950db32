#include "PresetTestSupport.h"

#include "core/values/YRandomState.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "presets/YRandomPresetName.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace presettest;

namespace {

class RecordingTarget : public YPresetTarget {
public:
    bool LoadPreset(YXMLItem& preset, YControl*) override {
        ++loads;
        loaded.Assign(preset);
        return true;
    }
    void RandomizePreset() override { ++randomized; }
    YXMLItem loaded;
    int loads = 0;
    int randomized = 0;
};

class RandomizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        m_type = "Random" + std::to_string(counter++);
        m_manager.SetTarget(&m_target, Wide(m_type), nullptr, m_folder.File(m_type + ".presets"));
        m_manager.LoadPresets();
    }
    YXMLItem& Document() { return m_manager.GetDocument(); }
    void Save() { m_manager.SavePresets(); }

    TempFolder m_folder;
    std::string m_type;
    RecordingTarget m_target;
    YPresetManager m_manager;
};

TEST_F(RandomizerTest, SameSeedGivesTheSameSettings) {
    for (int i = 0; i < 8; ++i) {
        YXMLItem& preset = AddPreset(Document(), "P" + std::to_string(i), std::to_string(i));
        preset.AppendSubItem("state").SetAttribute("v", Int32Value(i));
        preset.AppendSubItem("extra").SetAttribute("w", Int32Value(i * 10));
    }
    Save();
    GetRandomState().SetState(12345);
    EXPECT_EQ(m_manager.RunRandomizer(), 8);
    YXMLItem first;
    first.Assign(m_target.loaded);
    GetRandomState().SetState(12345);
    m_manager.RunRandomizer();
    EXPECT_EQ(Listing(first), Listing(m_target.loaded));
    EXPECT_EQ(Attribute(*first.FindSubItem("state"), "v"),
              Attribute(*m_target.loaded.FindSubItem("state"), "v"));
    EXPECT_EQ(Attribute(*first.FindSubItem("extra"), "w"),
              Attribute(*m_target.loaded.FindSubItem("extra"), "w"));
    EXPECT_EQ(Attribute(*m_target.loaded.FindSubItem("ActivePreset"), "Edit"), "1");
    EXPECT_EQ(m_target.randomized, 2);
}

TEST_F(RandomizerTest, MultiModeVariantsAndSmallPools) {
    // A pool of one preset: nothing loaded, post-processing still runs.
    AddPreset(Document(), "Only", "1");
    Save();
    EXPECT_EQ(m_manager.RunRandomizer(), 1);
    EXPECT_EQ(m_target.loads, 0);
    EXPECT_EQ(m_target.randomized, 1);

    // Only "Randomizer Multi": always multi, the pool's size squared. A variant with weight 0
    // after one with weight 0 is never chosen; AllowPostProcessing 0 skips RandomizePreset.
    YXMLItem& multi = AddFolder(Document(), "Randomizer Multi");
    YXMLItem& first = AddFolder(multi, "V1");
    first.SetAttribute("Probability", Int32Value(0));
    first.SetAttribute("AllowPostProcessing", Int32Value(0));
    first.SetAttribute("Merge", Int32Value(0));
    YXMLItem& second = AddFolder(multi, "V2");
    second.SetAttribute("Probability", Int32Value(0));
    for (int i = 0; i < 5; ++i) AddPreset(first, "M" + std::to_string(i), std::to_string(i));
    Save();
    const uint64_t state = 99;
    GetRandomState().SetState(state);
    EXPECT_EQ(m_manager.RunRandomizer(), 25);
    EXPECT_EQ(m_target.loads, 1);
    EXPECT_EQ(m_target.randomized, 1);
    // No coin and no variant draw: the base choice is the first draw from the seed.
    YRandomState expected(state);
    const uint32_t baseDraw = expected.Draw();
    EXPECT_EQ(Attribute(m_target.loaded, "value"), std::to_string(baseDraw % 5));
    // The Random button's handler answers what the run answered.
    EXPECT_EQ(m_manager.OnRandomizerClick(nullptr), 25);
}

TEST(RandomPresetName, WordsFromTheListsOrTheDateAndTime) {
    const YString list1 = YModule::GetDataPath_File_User("WORDLIST1.txt", false);
    const YString list2 = YModule::GetDataPath_File_User("WORDLIST2.txt", false);
    WriteBytes(list1, "alpha\nbeta\ngamma\n");
    WriteBytes(list2, "xx\nDEEP\nOcean\n");
    // A seed whose draws fall into the first line of each list gives its second line.
    for (uint64_t seed = 0;; ++seed) {
        YRandomState probe(seed);
        const uint32_t second = probe.Draw() % 14;
        const uint32_t first = probe.Draw() % 17;
        if (second < 3 && first < 6) {
            GetRandomState().SetState(seed);
            EXPECT_EQ(Narrow(RandomPresetName()), "Beta deep");
            break;
        }
    }
    // A position inside the last line finds no next line: the date and time.
    for (uint64_t seed = 0;; ++seed) {
        YRandomState probe(seed);
        probe.Draw();
        if (probe.Draw() % 17 >= 11) {
            GetRandomState().SetState(seed);
            const std::string name = Narrow(RandomPresetName());
            EXPECT_EQ(name.size(), 19u);
            EXPECT_EQ(name[4], '-');
            break;
        }
    }
    YFile::Delete(list2);
    GetRandomState().SetState(7);
    RandomPresetName();
    EXPECT_EQ(GetRandomState().GetState(), 7u); // nothing drawn without the second list
    YFile::Delete(list1);
}

} // namespace
