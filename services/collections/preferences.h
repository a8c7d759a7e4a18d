#pragma once
// Preferences: the key-value preference store as the services see it (ints and floats).
//
// The services take this small interface so that tests can hand them a store in memory; the game
// hands them PlayerPrefsPreferences, the engine's preference store, which writes every change
// through at once.
#include <map>
#include <string>
#include <variant>

namespace tug {

class Preferences {
  public:
    virtual ~Preferences() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    /// The stored int, or `defaultValue` when the key is absent or holds another type.
    virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
    /// The stored float, or `defaultValue` when the key is absent or holds another type.
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    /// False when the value could not be stored.
    virtual bool SetInt(const std::string& key, int value) = 0;
    virtual bool SetFloat(const std::string& key, float value) = 0;
};

/// The engine's preference store of the running process (PlayerPrefs): what the game uses.
class PlayerPrefsPreferences final : public Preferences {
  public:
    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int defaultValue = 0) const override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    bool SetInt(const std::string& key, int value) override;
    bool SetFloat(const std::string& key, float value) override;
};

/// Preferences kept in memory, for tests.
class MemoryPreferences final : public Preferences {
  public:
    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int GetInt(const std::string& key, int defaultValue = 0) const override {
        auto it = values_.find(key);
        if (it == values_.end() || !std::holds_alternative<int>(it->second)) return defaultValue;
        return std::get<int>(it->second);
    }
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override {
        auto it = values_.find(key);
        if (it == values_.end() || !std::holds_alternative<float>(it->second)) return defaultValue;
        return std::get<float>(it->second);
    }
    bool SetInt(const std::string& key, int value) override {
        values_[key] = value;
        ++writes_;
        return true;
    }
    bool SetFloat(const std::string& key, float value) override {
        values_[key] = value;
        ++writes_;
        return true;
    }
    /// Number of Set calls so far.
    int writes() const { return writes_; }

  private:
    std::map<std::string, std::variant<int, float>> values_;
    int writes_ = 0;
};

}  // namespace tug
