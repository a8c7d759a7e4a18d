/*
 * Polls the write times of the running level's file and its icon about once a second and brings
 * changes into the running game. The first update that finds a loaded level fixes which files are
 * followed and which catalogue slot the level fills. A changed file is validated before anything
 * is replaced. If it has problems, the running level stays as it is, and they are logged and drawn
 * on screen until the next check of either file replaces them.
 */
#include "apps/tug/level_watch.h"

#include <system_error>

#include "apps/tug/validate.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/content_error.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/screen.h"
#include "engine/render/render_system.h"
#include "game/game_manager.h"
#include "game/level_manager.h"

namespace tug {
namespace {

namespace fs = std::filesystem;

/// Draws the problems of a level file that did not load, over everything, every frame.
class ReloadProblems : public Component {
  public:
    std::vector<std::string> lines;

    void LateUpdate() override {
        GUIStyle style;
        style.fontSize = 16;
        style.textColor = Color{1.0f, 0.3f, 0.3f, 1.0f};
        float y = 8.0f;
        for (const std::string& line : lines) {
            GUI::Label(Rect{8.0f, y, static_cast<float>(Screen::width()) - 16.0f, 20.0f}, line,
                       style);
            y += 20.0f;
        }
    }
};

// A file that can't be read gives the default time instead of throwing, so one that vanishes
// during a save counts as changed, and again when it returns.
fs::file_time_type WrittenAt(const fs::path& path) {
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(path, ec);
    return ec ? fs::file_time_type{} : t;
}

/// True when the file was written since `written` was taken; takes the new time.
bool Changed(const fs::path& path, fs::file_time_type& written) {
    const fs::file_time_type now = WrittenAt(path);
    // Any difference counts, so an older copy put in its place is noticed too.
    if (now == written) return false;
    written = now;
    return true;
}

std::vector<std::string> ProblemsOf(const fs::path& file, int levelNumber) {
    std::vector<std::string> out;
    for (const ContentProblem& p : ValidateTemplateFile(World::ContentRoot(), file, levelNumber))
        out.push_back(FormatProblem(p));
    return out;
}

}  // namespace

void LevelWatch::Update(double realSeconds) {
    if (!found_ && !FindFiles()) return;
    if (realSeconds < nextLook_) return;
    // Counted from this look, not from the last due time: a look at 10.3 sets the next to 11.3,
    // and a long stall brings one look, not several.
    nextLook_ = realSeconds + 1.0;
    // The new time is stored before the reload, so a bad file is reported once and tried again
    // only after another write.
    if (Changed(level_.path, level_.written)) ReloadLevel();
    if (!icon_.path.empty() && Changed(icon_.path, icon_.written)) ReloadIcon();
}

bool LevelWatch::FindFiles() {
    GameManager* manager = FindObjectOfType<GameManager>();
    if (manager == nullptr || manager->LevelObject() == nullptr ||
        !manager->CurrentLevel.LevelPrefab)
        return false;
    // Set only once a level is loaded; until then every update searches again.
    found_ = true;
    bonus_ = manager->isBonusLevel;
    index_ = manager->CurrentLevelIndex();
    // Index 16 is level 17; a bonus level passes 0 to validation, as the icon does.
    levelNumber_ = bonus_ ? 0 : index_ + 1;
    level_.path = manager->CurrentLevel.LevelPrefab->sourceName();
    level_.written = WrittenAt(level_.path);
    if (!manager->CurrentLevel.LevelIcon.empty()) {
        icon_.path = Template::ResolvePath(manager->CurrentLevel.LevelIcon);
        icon_.written = WrittenAt(icon_.path);
    }
    Log::Info("Watching " + level_.path.string() +
              (icon_.path.empty() ? std::string() : " and " + icon_.path.string()) +
              " for changes");
    return true;
}

// Also called with an empty list, which takes down the problems shown earlier and returns true.
bool LevelWatch::Accept(const std::vector<std::string>& problems, const std::string& what) {
    problems_ = problems;
    for (const std::string& p : problems) Log::Error(what + " not reloaded: " + p);
    ShowProblems();
    return problems.empty();
}

void LevelWatch::ShowProblems() {
    ReloadProblems* shown = FindObjectOfType<ReloadProblems>();
    if (problems_.empty()) {
        if (shown != nullptr) Destroy(shown->gameObject());
        return;
    }
    if (shown == nullptr) {
        GameObject* holder = GameObject::Create("Level Reload Problems");
        // Keeps the messages on screen across scene changes.
        DontDestroyOnLoad(holder);
        shown = holder->AddComponent<ReloadProblems>();
    }
    shown->lines = {"The level file has problems; the last good version keeps running:"};
    shown->lines.insert(shown->lines.end(), problems_.begin(), problems_.end());
}

void LevelWatch::ReloadLevel() {
    if (!Accept(ProblemsOf(level_.path, levelNumber_), "Level")) return;
    std::shared_ptr<const Template> fresh;
    try {
        // This reads the file again after validation, so it can still fail; the error is then
        // shown like any other problem.
        fresh = Template::Parse(ReadJsonFile(level_.path), level_.path.string());
    } catch (const ContentError& e) {
        Accept({e.what()}, "Level");
        return;
    }
    LevelManager* levels = LevelManager::Get();
    GameManager* manager = FindObjectOfType<GameManager>();
    if (levels == nullptr || !levels->Data || manager == nullptr) return;
    std::vector<Level>& list = bonus_ ? levels->Data->BonusLevels : levels->Data->Levels;
    if (index_ < 0 || index_ >= static_cast<int>(list.size())) return;
    list[static_cast<std::size_t>(index_)].LevelPrefab = fresh;
    // Templates that include others read them again too.
    Template::ClearCache();
    // In the state it was in: the start screen, or the playing field when play had begun.
    bool playing = false;
    // Read before the replay: the second child being active means play had begun, and a level with
    // fewer than two children counts as not begun.
    if (GameObject* level = manager->LevelObject(); level && level->transform()->childCount() > 1)
        playing = level->transform()->GetChild(1)->gameObject()->activeSelf();
    manager->ReplayLevel(!playing);
    Log::Info("Reloaded " + level_.path.string());
}

void LevelWatch::ReloadIcon() {
    if (!Accept(ProblemsOf(icon_.path, 0), "Icon")) return;
    Template::ClearCache();  // the level list reads it again when it opens next
    Log::Info("Reloaded " + icon_.path.string() + "; the level list shows it when it opens next");
}

}  // namespace tug
