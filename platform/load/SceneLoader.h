#pragma once

// Reads a scene file (JSON) into objects and components. Component types are
// made by name through the factory; their values are bound through each
// component's field declarations.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/scene/Engine.h"

namespace encore {

class ComponentFactory {
public:
    using Maker = std::function<std::unique_ptr<Component>()>;
    template <class T>
    void Add()
    {
        makers_[std::string(T::kType)] = [] { return std::make_unique<T>(); };
    }
    std::unique_ptr<Component> Make(std::string_view type) const;  // null when unknown
    bool Knows(std::string_view type) const;

private:
    std::map<std::string, Maker, std::less<>> makers_;
};

// The engine's own components: widgets, audio, visuals, tween presets.
void AddEngineComponents(ComponentFactory& factory);

// One line: "<file>: <json path>: <what is wrong>".
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws SceneError on a syntax error, an unknown type or field, a value of
// the wrong type, a reference to nothing, or a failed component check.
Scene LoadSceneFile(const std::filesystem::path& file, const ComponentFactory& factory);
// Same, from text; `name` stands for the file in messages.
Scene LoadSceneText(std::string_view text, std::string_view name, const ComponentFactory& factory);

}  // namespace encore
