#pragma once

// The one rule by which a path names an object, for the scene file's
// references and for the headless driver alike: "/" and the names from the
// top of the scene down ("/Canvas/Shop/Row1"), or "@" and the names from the
// top of the templates ("@Fans/Fan1"). Every name between two slashes is
// a name: "//Canvas", "/Canvas/" and "/" alone name nothing, so that a slip
// in a path is reported instead of read as some other object.

#include <string_view>

#include "platform/scene/GameObject.h"

namespace encore {

// The object at `path`, or null when nothing is there or the path breaks
// the rule. `templates` may be null.
GameObject* FindByPath(GameObject* root, GameObject* templates, std::string_view path);

}  // namespace encore
