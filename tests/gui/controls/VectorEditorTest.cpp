// The vector editor: description values in both separators, dragging, and state.

#include "TabSetSupport.h"

#include "../control/ControlTestSupport.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
#include "gui/controls/vector/YVectorEditor.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tabtreetest;

class VectorEditorTest : public StyledWindowTest {
protected:
    // Gives null when the description does not lead to a vector editor. The description is a
    // local, so the editor must not depend on it afterwards.
    YVectorEditor* FromDescription(const std::string& xml) {
        RegisterStandardControls();
        YXMLItem item;
        ReadDescription(item, xml);
        return dynamic_cast<YVectorEditor*>(
            YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window.get(), item, false));
    }
};

TEST_F(VectorEditorTest, DescriptionValuesAreNormalisedWithEitherSeparator) {
    // (3, 4) has length 5, so it is stored as (0.6, 0.8).
    for (const char* value : {"3,4", "3;4"}) {
        YVectorEditor* editor =
            FromDescription(std::string(R"(<v type="vector2deditor" value=")") + value + R"("/>)");
        ASSERT_NE(editor, nullptr);
        EXPECT_NEAR(editor->GetVector().x, 0.6, 1e-12) << value;
        EXPECT_NEAR(editor->GetVector().y, 0.8, 1e-12) << value;
    }
    // A zero vector has no length to divide by and stays (0, 0).
    YVectorEditor* zero = FromDescription(R"(<v type="vector2deditor" value="0;0"/>)");
    EXPECT_EQ(zero->GetVector().x, 0.0);
    EXPECT_EQ(zero->GetVector().y, 0.0);
}

TEST_F(VectorEditorTest, DraggingPointsTheVectorAtThePointer) {
    // The binding refers to this variable, so the checks below read what the editor wrote through
    // it.
    YVector2 outside;
    auto* editor = new YVectorEditor(window.get(), YString("v"), YBinding<YVector2>::To(outside));
    editor->SetRect({0, 0, 99, 59});
    ChangeCounter changes(*editor);
    YControlMessage press;
    press.type = YControlMessage::kLeftDown;
    press.control = editor;
    press.position = {49, 59}; // straight below the centre (49, 29)
    EXPECT_EQ(editor->OnMessage(press), 1);
    EXPECT_EQ(outside.x, 0.0);
    // By default y grows downwards as on the screen, so a pointer below the centre gives +1.
    EXPECT_EQ(outside.y, 1.0);
    YControlMessage move = press;
    move.type = YControlMessage::kMove;
    // 40 pixels right of the centre at the same height; the distance does not matter, only the
    // direction.
    move.position = {89, 29};
    editor->OnMessage(move);
    EXPECT_EQ(outside.x, 1.0);
    EXPECT_EQ(outside.y, 0.0);
    YControlMessage release = move;
    release.type = YControlMessage::kLeftUp;
    editor->OnMessage(release);
    // The button is up, so this move must leave the vector alone.
    move.position = {49, 0};
    editor->OnMessage(move);
    EXPECT_EQ(outside.x, 1.0);
    // The press and the first move count; the release and the move after it do not.
    EXPECT_EQ(changes.Run(), 2);
    // With y growing upwards a pointer above the centre gives (0, 1).
    editor->options = YVectorEditor::kYUp;
    press.position = {49, 0};
    editor->OnMessage(press);
    // The drag had left y at 0, so this 1 comes from the new press.
    EXPECT_EQ(outside.y, 1.0);
}

TEST_F(VectorEditorTest, StateRoundTripsAndBadNumbersGiveNoDirection) {
    auto* editor = new YVectorEditor(window.get(), YString("v"), YBinding<YVector2>());
    // The length is the square root of 2, so each part is stored as about 0.7071 with its sign.
    editor->SetVector(-1.0, 1.0);
    YXMLItem state;
    editor->SaveWindowState(state);
    auto* other = new YVectorEditor(window.get(), YString("w"), YBinding<YVector2>());
    other->LoadWindowState(state);
    EXPECT_DOUBLE_EQ(other->GetVector().x, -std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(other->GetVector().y, std::sqrt(0.5));
    YXMLItem bad;
    // 1e400 is beyond the range of a double. One bad number drops the whole direction, even though
    // y is valid, and replaces the one loaded above.
    ReadDescription(bad, R"(<s x="1e400" y="1"/>)");
    other->LoadWindowState(bad);
    EXPECT_EQ(other->GetVector().x, 0.0);
    EXPECT_EQ(other->GetVector().y, 0.0);
}

} // namespace
