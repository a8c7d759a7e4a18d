// Text: wrapping to a width, its size in layout, best fit, and drawing through a device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/null_render_device.h"
#include "tests/ui/ui_fixture.h"

namespace tug {
namespace {

using testing::UIWorldTest;

// Checks how text is broken into lines, how its height feeds layout and which font size best fit
// picks. The wrapping tests call the line breaker directly with a null render device, which
// supplies text measurements without a window. The others put a text in a UI world and step a
// frame; two of them also draw the UI by hand, and they read the used font size and the lines only
// after that. Expected sizes come from measuring with the same kind of device, not from fixed
// numbers.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : " ") + l;
    return out;
}

TEST(TextWrap, LinesFitTheWidthAndKeepEveryWord) {
    NullRenderDevice device;
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const auto lines = Text::WrapLines(device, text, 40, FontStyle::Regular, 260.0f);
    // At least three lines are needed for the checks below to cover a line with neighbours on both
    // sides.
    ASSERT_GT(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_LE(device.MeasureText(line, 40, FontStyle::Regular).x, 260.0f) << line;
    }
    EXPECT_EQ(Join(lines), text);
    // Each line took as many words as fit: the next word would not have.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // When the next line is a single word, find returns npos and substr takes the whole line.
        const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(device.MeasureText(lines[i] + " " + next, 40, FontStyle::Regular).x, 260.0f);
    }
}

TEST(TextWrap, BreaksOnNewlinesAndInsideWordsLongerThanALine) {
    NullRenderDevice device;
    // The newline breaks the text even though the width passed is negative.
    EXPECT_EQ(Text::WrapLines(device, "a\nb", 20, FontStyle::Regular, -1.0f),
              (std::vector<std::string>{"a", "b"}));
    // Two newlines in a row keep an empty line between the words.
    EXPECT_EQ(Text::WrapLines(device, "x\n\ny", 20, FontStyle::Regular, 500.0f),
              (std::vector<std::string>{"x", "", "y"}));
    const auto pieces =
        Text::WrapLines(device, "Supercalifragilistic", 40, FontStyle::Bold, 120.0f);
    ASSERT_GT(pieces.size(), 1u);
    std::string rejoined;
    for (const auto& p : pieces) {
        EXPECT_LE(device.MeasureText(p, 40, FontStyle::Bold).x, 120.0f) << p;
        // The pieces are joined without spaces, because a break inside a word must neither add nor
        // drop a character.
        rejoined += p;
    }
    EXPECT_EQ(rejoined, "Supercalifragilistic");
}

TEST_F(UIWorldTest, AWrappedTextGivesItsHeightToItsFitter) {
    Canvas* canvas = MakeCanvas();
    RectTransform* box = MakeRect(canvas->transform(), "Box", {0, 0}, {300, 10});
    box->gameObject()->AddComponent<VerticalLayoutGroup>();
    box->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    RectTransform* labelRect = MakeRect(box, "Label", {0, 0}, {0, 0});
    auto* label = labelRect->gameObject()->AddComponent<Text>();
    label->fontSize = 30;
    label->setText("one two three four five six seven eight nine ten");
    world.StepFrames(1);
    NullRenderDevice device;
    const float lineHeight = device.MeasureText("Ag", 30, FontStyle::Regular).y;
    // Wrapping the same text at the same size and at the box's width of 300 gives the line count
    // the layout should have reached.
    const auto lines = Text::WrapLines(device, label->text(), 30, FontStyle::Regular, 300.0f);
    ASSERT_GT(lines.size(), 1u);
    // The height is a whole number of line heights, with no padding or extra line gap.
    EXPECT_NEAR(box->size().y, lineHeight * static_cast<float>(lines.size()), 0.01f);
    // The label was made with zero size, so its width comes from the group.
    EXPECT_NEAR(labelRect->size().x, 300.0f, 0.01f);
}

TEST_F(UIWorldTest, BestFitTakesTheLargestSizeThatFits) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect(canvas->transform(), "Title", {0, 0}, {400, 60});
    auto* title = rect->gameObject()->AddComponent<Text>();
    title->setText("Level complete");
    title->bestFit = true;
    title->bestFitMinSize = 10;
    title->bestFitMaxSize = 200;
    world.StepFrames(1);
    // The device has the same size as the fixture's screen, so canvas units stay equal to pixels.
    NullRenderDevice device(1080, 1920);
    device.BeginFrame(Color::black());
    ui->Draw(device);
    device.EndFrame();
    const int size = title->usedFontSize();
    // A size strictly between the limits shows that the box decided it, not the minimum or
    // maximum.
    ASSERT_GT(size, 10);
    ASSERT_LT(size, 200);
    auto fits = [&](int s) {
        // Both directions count: the whole title must fit 400 across on one line, and a line's
        // height must fit 60.
        const Vector2 m = device.MeasureText("Level complete", s, FontStyle::Regular);
        return m.x <= 400.0f && device.MeasureText("Ag", s, FontStyle::Regular).y <= 60.0f;
    };
    EXPECT_TRUE(fits(size));
    // One size larger has to overflow, otherwise the search stopped too early.
    EXPECT_FALSE(fits(size + 1));
}

TEST_F(UIWorldTest, TextIsLaidOutWhenDrawn) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect(canvas->transform(), "Score", {0, 0}, {600, 100});
    auto* score = rect->gameObject()->AddComponent<Text>();
    score->setText("Loading 42%");
    score->fontSize = 40;
    score->alignment = TextAnchor::MiddleCenter;
    world.StepFrames(1);
    NullRenderDevice device(1080, 1920);
    device.BeginFrame(Color::black());
    ui->Draw(device);
    device.EndFrame();
    // The box is wide enough to keep the text on one line, so the space in it causes no break.
    ASSERT_EQ(score->lines(), (std::vector<std::string>{"Loading 42%"}));
    // The canvas object has no graphic of its own, so the text is the single entry in the draw
    // order.
    EXPECT_EQ(ui->lastDrawOrder().size(), 1u);
}

}  // namespace
}  // namespace tug
