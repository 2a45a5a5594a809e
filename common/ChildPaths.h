#pragma once

// Widgets of a list row found by child-index paths, as the shops bind their
// rows: each step of the path is the index of a child.

#include <initializer_list>
#include <vector>

#include "platform/scene/GameObject.h"

namespace encore {

// The object at a path of child indices below `row`, or null.
inline GameObject* ChildAt(GameObject* row, std::initializer_list<size_t> path)
{
    GameObject* object = row;
    for (const size_t index : path) {
        if (object == nullptr) return nullptr;
        object = object->GetChild(index);
    }
    return object;
}

// The first T on the object at that path, or null.
template <class T>
T* WidgetAt(GameObject* row, std::initializer_list<size_t> path)
{
    GameObject* const object = ChildAt(row, path);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}

// Entry i of a per-row array, or null past its end.
template <class T>
T* At(const std::vector<T*>& row, size_t i)
{
    return i < row.size() ? row[i] : nullptr;
}

}  // namespace encore
