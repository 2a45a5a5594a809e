/*
 * Resolves a path by descending one child name per step from whichever root its first character
 * picks.
 */
#include "platform/scene/ScenePath.h"

namespace encore {

GameObject* FindByPath(GameObject* root, GameObject* templates, std::string_view path)
{
    if (path.empty()) return nullptr;
    GameObject* node = nullptr;
    if (path.front() == '/') {
        node = root;
    } else if (path.front() == '@') {
        node = templates;
    }
    path.remove_prefix(1);
    // Node is null here after an unknown first character, a null starting root or a missing
    // parent: "/A/B" without A stops before B.
    while (node != nullptr) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty()) return nullptr;
        node = node->FindChild(name);
        if (slash == std::string_view::npos) return node;
        path.remove_prefix(slash + 1);
    }
    return nullptr;
}

}  // namespace encore
