#pragma once
// The pause, settings, no-connection and level-list dialogs.

namespace tug {

/// Names the dialogs' component types so the linker keeps their registrations, and makes the
/// popup manager's OnSettingClick open the settings popup.
void RegisterDialogTypes();

}  // namespace tug
