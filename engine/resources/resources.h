#pragma once
// Resources: packaged assets loaded by path at run time.
//
//   std::shared_ptr<const Template> popup = Resources::Load<Template>("PopupManager");
//   std::shared_ptr<Material> mask = Resources::Load<Material>("Materials/OutlineMask");
//   std::shared_ptr<AudioClip> click = Resources::Load<AudioClip>("audio/click");
//
// A path is relative to the content root, without its extension, and is looked for first in the
// packaged-resources folder <content root>/resources/, then in the content root itself:
//   Template   <path>.json, read by Template::Load (cached by file)
//   Material   <path>.json, read by Material::Load (cached while in use)
//   AudioClip  <path>.wav (the extension may be given), read once and shared with the clips that
//              content fields name
//   any other asset type with an AssetResolver<T>: the resolver, given the path as it stands
//
// What is missing gives null and one warning naming the path and where it was looked for. A file
// that is there but bad is authored content gone wrong: ContentError (file, place, problem).
// Paths stay inside the content folder: absolute paths and ".." give null and a warning.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/field_codec.h"

namespace tug {

class Template;
class Material;
class AudioClip;

/// How Resources loads a T. Specialise for a type with its own files; the default goes through
/// AssetResolver<T>.
template <class T>
struct ResourceLoader {
    using Handle = std::shared_ptr<T>;
    static Handle Load(const std::string& path);
};

template <>
struct ResourceLoader<Template> {
    using Handle = std::shared_ptr<const Template>;
    static Handle Load(const std::string& path);
};

template <>
struct ResourceLoader<Material> {
    using Handle = std::shared_ptr<Material>;
    static Handle Load(const std::string& path);
};

template <>
struct ResourceLoader<AudioClip> {
    using Handle = std::shared_ptr<AudioClip>;
    static Handle Load(const std::string& path);
};

class Resources {
  public:
    /// The asset of type T at `path`, or null after one warning (see the top of this file).
    template <class T>
    static typename ResourceLoader<T>::Handle Load(std::string_view path) {
        const std::string text(path);
        if (!IsSafePath(text)) return nullptr;
        return ResourceLoader<T>::Load(text);
    }

    /// The folders paths are looked for in, in order.
    static std::vector<std::filesystem::path> SearchFolders();
    /// The first existing file for `path` plus `extension` in the search folders, or none.
    static std::optional<std::filesystem::path> Find(std::string_view path,
                                                     std::string_view extension);
    /// `file` relative to the content root, with '/' separators.
    static std::string ContentRelative(const std::filesystem::path& file);
    /// Logs the one warning for a path that gave nothing; `detail` says why.
    static void WarnMissing(std::string_view path, std::string_view detail);

  private:
    /// False (after a warning) for an empty path, an absolute one or one that climbs out.
    static bool IsSafePath(const std::string& path);
};

template <class T>
typename ResourceLoader<T>::Handle ResourceLoader<T>::Load(const std::string& path) {
    std::string error;
    Handle asset = AssetResolver<T>::Resolve(path, error);
    if (!asset) Resources::WarnMissing(path, error.empty() ? "no loader gave it" : error);
    return asset;
}

}  // namespace tug
