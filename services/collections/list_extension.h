#pragma once
// ListExtension: two helpers over lists of any element type.
#include <algorithm>
#include <vector>

namespace tug::ListExtension {

/// A new list with the same elements in the same order (the elements are copied as values, so
/// lists of handles share what they point to).
template <class T>
std::vector<T> Clone(const std::vector<T>& listData) {
    return std::vector<T>(listData.begin(), listData.end());
}

/// For each element of `listRemove`, in order, removes its first occurrence from `listData` when
/// there is one. Changes `listData` in place and returns it.
template <class T>
std::vector<T>& RemoveList(std::vector<T>& listData, const std::vector<T>& listRemove) {
    for (const T& item : listRemove) {
        const auto it = std::find(listData.begin(), listData.end(), item);
        if (it != listData.end()) listData.erase(it);
    }
    return listData;
}

}  // namespace tug::ListExtension
