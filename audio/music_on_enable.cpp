/*
 * On enable, checks what the manager's music source is playing and leaves the choice of a new song
 * to SoundManager.
 */
#include "audio/music_on_enable.h"

#include <algorithm>

#include "audio/sound_manager.h"

namespace tug {

TUG_COMPONENT(MusicOnEnable, Component)

void MusicOnEnable::Reflect(TypeBuilder<MusicOnEnable>& t) {
    t.field("Game", &MusicOnEnable::Game);
}

void MusicOnEnable::OnEnable() {
    SoundManager* manager = SoundManager::Get();
    if (manager == nullptr) return;
    const auto& list = Game ? manager->gameMusics : manager->homeMusics;
    // Clips match by pointer, so the same audio held in another clip object does not count, and an
    // empty list never matches.
    if (AudioSource* music = manager->music.get();
        music != nullptr && music->isPlaying() &&
        std::find(list.begin(), list.end(), music->clip) != list.end()) {
        return;
    }
    if (Game) {
        manager->PlayGameMusic();
    } else {
        manager->PlayHomeMusic();
    }
}

}  // namespace tug
