// The toast view shows the toast on screen while it lasts, the next one after it, and hides
// its box when none is left.
#include "popups/dialogs/toast_view.h"
#include "engine/ui/text.h"
#include "tests/dialogs/dialog_fixture.h"

namespace tug::PopupSystem {
namespace {

using ToastViewTest = DialogFixture;

TEST_F(ToastViewTest, ShowsEachToastWhileItLastsAndHidesWhenNoneIsLeft) {
    GameObject* root = GameObject::Create("Toasts");
    GameObject* box = GameObject::Create("Box");
    box->transform()->SetParent(root->transform());
    box->SetActive(false);
    Text* label = GameObject::Create("Label")->AddComponent<Text>();
    label->transform()->SetParent(box->transform());
    auto* view = root->AddComponent<ToastView>();
    view->box = box;
    view->label = label;

    world.StepFrames(1);
    EXPECT_FALSE(box->activeSelf()) << "no toast";

    Os::toasts().Show("Ads not ready yet!");
    Os::toasts().Show("No internet connection!");
    world.StepFrames(1);
    EXPECT_TRUE(box->activeSelf());
    EXPECT_EQ(label->text(), "Ads not ready yet!");

    Os::toasts().Update(ToastSeconds(ToastLength::Short) + 0.1f);
    world.StepFrames(1);
    EXPECT_TRUE(box->activeSelf());
    EXPECT_EQ(label->text(), "No internet connection!");

    Os::toasts().Update(ToastSeconds(ToastLength::Short));
    world.StepFrames(1);
    EXPECT_FALSE(box->activeSelf());
}

}  // namespace
}  // namespace tug::PopupSystem
