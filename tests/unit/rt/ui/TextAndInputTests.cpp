// Texts lay out in their rectangles; input fields take typed text and submit it.
#include "UiFixture.h"

#include "rt/core/FieldReader.h"
#include "rt/ui/InputField.h"
#include "rt/ui/Text.h"
#include "rt/ui/TextInput.h"

#include <nlohmann/json.hpp>

namespace {

using testing_ui::UiTest;

// Drives text and input widgets through a live canvas and checks what they lay out, draw and
// report. The text tests compare a layout with its rectangle and the quads it yields, then use the
// global layout counter to prove that a layout is reused until the string or the rectangle
// changes. The input tests queue typing, backspaces and submits, run frames to deliver them, and
// read back the field, its label, its hint and a log of listener calls. Queued input has no effect
// until a frame runs, so each check follows one.
TEST_F(UiTest, TextWrapsInsideItsRectangleAndIsReadAsItsTextField) {
    rt::ui::Canvas* canvas = MakeCanvas();
    auto* text = MakeRect(canvas->transform(), {100, 100, 300, 400}, "Label")->AddComponent<rt::ui::Text>();
    text->SetFontSize(40);
    text->SetText("the quick brown fox jumps over the lazy dog");
    ASSERT_TRUE(text->font()) << "the bundled DejaVu Sans must load";

    const rt::TextLayout wrapped = text->Layout();
    EXPECT_GT(wrapped.lines.size(), 2u);
    const rt::Rect r = text->rectTransform()->rect();
    for (const rt::TextLine& line : wrapped.lines) {
        EXPECT_GE(line.x, r.xMin() - 1e-3f);
        EXPECT_LE(line.x + line.width, r.xMax() + 1e-3f);
    }
    EXPECT_LE(wrapped.bounds.yMax(), r.yMax() + 1e-3f) << "upper-left alignment starts at the top";
    EXPECT_LE(text->preferredSize().x, r.width + 1e-3f);

    text->SetWrap(false);
    EXPECT_EQ(text->Layout().lines.size(), 1u);
    EXPECT_GT(text->preferredSize().x, r.width);

    rt::ui::UiMesh mesh;
    text->Populate(mesh);
    EXPECT_EQ(mesh.texture, text->font()->atlas());
    EXPECT_EQ(mesh.quads.size(), text->Layout().glyphs.size());

    EXPECT_EQ(rt::ReadField(*text, "text"), nlohmann::ordered_json("the quick brown fox jumps over the lazy dog"));
    EXPECT_EQ(HitName({150, 450}), "Label") << "a text is a ray target by default";
}

TEST_F(UiTest, AnUnchangedTextIsLaidOutOnceWhateverTheFrames) {
    rt::ui::Canvas* canvas = MakeCanvas();
    auto* text = MakeRect(canvas->transform(), {20, 600, 680, 60}, "Score")->AddComponent<rt::ui::Text>();
    text->SetText("SCORE 12,450");
    // The first frame pays for the initial layout, so the baseline count read below excludes it.
    Frames(1);
    const uint64_t drawn = rt::render::RenderSystem::Active()->stats().quads;
    // Without this guard, a text that drew nothing would still pass the equal-quads check further
    // down.
    ASSERT_GT(drawn, 0u);

    const uint64_t before = rt::TextLayoutCount();
    Frames(5);
    EXPECT_EQ(rt::TextLayoutCount(), before) << "five frames of the same text lay nothing out";
    EXPECT_EQ(rt::render::RenderSystem::Active()->stats().quads, drawn);

    text->SetColor({1, 0, 0, 1});
    Frames(1);
    EXPECT_EQ(rt::TextLayoutCount(), before) << "a colour needs no new layout";
    rt::ui::UiMesh mesh;
    text->Populate(mesh);
    ASSERT_FALSE(mesh.quads.empty());
    EXPECT_EQ(mesh.quads[0].color, glm::vec4(1, 0, 0, 1));

    text->SetText("SCORE 12,500");
    Frames(2);
    // The second frame must reuse what the first laid out, or the count would rise by two.
    EXPECT_EQ(rt::TextLayoutCount(), before + 1) << "a new string is laid out once";
    // Counts stay relative to the same baseline: one layout for the new string plus one for this
    // size makes two.
    text->rectTransform()->SetSizeDelta({100, 60});
    Frames(2);
    EXPECT_EQ(rt::TextLayoutCount(), before + 2) << "so is a new rectangle";
    EXPECT_GT(text->Layout().lines.size(), 1u) << "and the layout follows it: the narrow box wraps";
}

class InputFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        rt::ui::Image* box = MakeImage(canvas->transform(), {100, 100, 400, 80}, "Field");
        field = box->gameObject()->AddComponent<rt::ui::InputField>();
        label = MakeRect(box->transform(), {0, 0, 400, 80}, "Label")->AddComponent<rt::ui::Text>();
        label->SetRaycastTarget(false);
        hint = MakeRect(box->transform(), {0, 0, 400, 80}, "Hint")->AddComponent<rt::ui::Text>();
        hint->SetText("type here");
        field->SetTextComponent(label);
        field->SetPlaceholder(hint);
        // Both listeners write to one log, so tests can check the order of submit and end as well
        // as their texts.
        field->AddSubmitListener([this](const std::string& t) { log.Add("submit:" + t); });
        field->AddEndEditListener([this](const std::string& t) { log.Add("end:" + t); });
    }
    rt::ui::Canvas* canvas = nullptr;
    rt::ui::InputField* field = nullptr;
    rt::ui::Text* label = nullptr;
    rt::ui::Text* hint = nullptr;
    testing_rt::Recorder log;
};

TEST_F(InputFieldTest, ATappedFieldTakesTypedTextAndSubmitsIt) {
    // Had this stayed queued, it would turn up in front of the text typed after the tap.
    rt::ui::TextInput::QueueText("ignored");
    Frames(1);
    EXPECT_EQ(field->text(), "") << "text typed while nothing is selected is dropped";

    Tap({200, 140});
    EXPECT_TRUE(field->isFocused());
    // The newline is dropped and does not submit: "ab" loses its b to the backspace, leaving "a",
    // and "cé" makes "acé". Had the newline been kept, the backspace would have removed it instead
    // and left "abcé".
    rt::ui::TextInput::QueueText("ab\n");
    rt::ui::TextInput::QueueBackspace();
    rt::ui::TextInput::QueueText("cé");
    Frames(1);
    EXPECT_EQ(field->text(), "acé");
    EXPECT_EQ(label->text(), "acé");
    EXPECT_FALSE(hint->enabled());

    // Both are queued for the same frame, so the order of the queue decides: the submit ends the
    // editing before "after" is reached.
    rt::ui::TextInput::QueueSubmit();
    rt::ui::TextInput::QueueText("after");
    Frames(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"submit:acé", "end:acé"}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "acé") << "text after the submit is not for the field";
}

TEST_F(InputFieldTest, LimitsAndLosingFocus) {
    field->SetCharacterLimit(3);
    // The limit also binds text set from code, so the fourth character is cut.
    field->SetText("wxyz");
    EXPECT_EQ(field->text(), "wxy");
    field->ActivateInputField();
    Tap({600, 600}); // a press elsewhere takes the selection away
    EXPECT_FALSE(field->isFocused());
    // Losing focus ends the edit without a submit, and the log shows that setting the text from
    // code fired neither listener.
    EXPECT_EQ(log.events, (std::vector<std::string>{"end:wxy"}));

    field->SetInteractable(false);
    EXPECT_FALSE(field->Submit());
    Tap({200, 140});
    EXPECT_FALSE(field->isFocused());
}

} // namespace
