#pragma once
// Makes sure the popup manager can build a dialog: its template is added to the manager's
// `prefabs` once per manager. The dialogs' Get() does this before the framework's Get(), so the
// manager's resource does not have to list the dialog templates (a program that never registers
// the dialog types can still load the manager).
#include <string>

#include "engine/core/template.h"
#include "popups/framework/popup_manager.h"

namespace tug::PopupSystem {

/// Adds content/<path>.json to the live manager's templates unless it is there already.
inline void EnsureDialogTemplate(const std::string& path) {
    PopupManager* manager = PopupManager::Get();
    const std::shared_ptr<const Template> dialog = Template::Load(path);
    for (const auto& t : manager->prefabs) {
        if (t == dialog) return;
    }
    manager->prefabs.push_back(dialog);
}

}  // namespace tug::PopupSystem
