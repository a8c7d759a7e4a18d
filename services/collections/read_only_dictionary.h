#pragma once
// ReadOnlyDictionary: a read-only view of a dictionary owned elsewhere.
//
// The view does not copy: changes made to the wrapped dictionary through other references show
// through it. Every write through the view throws NotSupportedException("This dictionary is
// read-only") and leaves the dictionary alone.
#include <cstddef>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tug {

/// An operation the object does not offer.
class NotSupportedException : public std::logic_error {
  public:
    explicit NotSupportedException(const std::string& message) : std::logic_error(message) {}
};

template <class TKey, class TValue, class Dictionary = std::unordered_map<TKey, TValue>>
class ReadOnlyDictionary {
  public:
    using KeyValuePair = std::pair<TKey, TValue>;
    using const_iterator = typename Dictionary::const_iterator;

    /// Wraps `dictionary`, which must outlive the view.
    explicit ReadOnlyDictionary(const Dictionary& dictionary) : _dictionary(&dictionary) {}

    // ---- reading, forwarded to the wrapped dictionary ----
    bool ContainsKey(const TKey& key) const { return _dictionary->find(key) != _dictionary->end(); }
    /// Copies the value into `value` and returns true when the key is there; otherwise `value`
    /// becomes a default value and the result is false.
    bool TryGetValue(const TKey& key, TValue& value) const {
        const auto it = _dictionary->find(key);
        if (it == _dictionary->end()) {
            value = TValue{};
            return false;
        }
        value = it->second;
        return true;
    }
    /// The value of `key`; an absent key throws std::out_of_range, as the dictionary's own
    /// lookup does.
    const TValue& operator[](const TKey& key) const { return _dictionary->at(key); }
    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(_dictionary->size());
        for (const auto& entry : *_dictionary) keys.push_back(entry.first);
        return keys;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> values;
        values.reserve(_dictionary->size());
        for (const auto& entry : *_dictionary) values.push_back(entry.second);
        return values;
    }
    std::size_t Count() const { return _dictionary->size(); }
    /// True when the key is there with an equal value.
    bool Contains(const KeyValuePair& item) const {
        const auto it = _dictionary->find(item.first);
        return it != _dictionary->end() && it->second == item.second;
    }
    /// Copies every entry into `array` from `arrayIndex` on, in enumeration order. A negative or
    /// too large index throws std::out_of_range; too little room after it throws
    /// std::invalid_argument; `array` is then untouched.
    void CopyTo(std::vector<KeyValuePair>& array, std::ptrdiff_t arrayIndex) const {
        if (arrayIndex < 0 || static_cast<std::size_t>(arrayIndex) > array.size()) {
            throw std::out_of_range("arrayIndex is outside the array");
        }
        if (array.size() - static_cast<std::size_t>(arrayIndex) < _dictionary->size()) {
            throw std::invalid_argument("the array has too little room after arrayIndex");
        }
        std::size_t at = static_cast<std::size_t>(arrayIndex);
        for (const auto& entry : *_dictionary)
            array[at++] = KeyValuePair(entry.first, entry.second);
    }
    const_iterator GetEnumerator() const { return _dictionary->begin(); }
    const_iterator begin() const { return _dictionary->begin(); }
    const_iterator end() const { return _dictionary->end(); }

    /// Always true, whatever the wrapped dictionary allows.
    bool IsReadOnly() const { return true; }

    // ---- writing: never allowed ----
    [[noreturn]] void Add(const TKey&, const TValue&) { throw ReadOnlyException(); }
    [[noreturn]] void Add(const KeyValuePair&) { throw ReadOnlyException(); }
    [[noreturn]] bool Remove(const TKey&) { throw ReadOnlyException(); }
    [[noreturn]] bool Remove(const KeyValuePair&) { throw ReadOnlyException(); }
    /// Writing an item by key.
    [[noreturn]] void SetItem(const TKey&, const TValue&) { throw ReadOnlyException(); }
    [[noreturn]] void Clear() { throw ReadOnlyException(); }

  private:
    static NotSupportedException ReadOnlyException() {
        return NotSupportedException("This dictionary is read-only");
    }

    const Dictionary* _dictionary;
};

}  // namespace tug
