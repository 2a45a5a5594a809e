/*
 * Reaches the engine through the owning object, keeps operations in a list searched by name, and
 * turns failed scene checks into Fail calls.
 */
#include "platform/scene/Component.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace encore {

Engine& Component::engine() const
{
    // Valid only once the component sits on an object whose engine is set; a constructor is too
    // early.
    return *gameObject().engine();
}

const Operation* OperationTable::Find(std::string_view name) const
{
    const auto it = std::find_if(operations_.begin(), operations_.end(),
                                 [&](const Operation& operation) { return operation.name == name; });
    // Points into the vector, so adding a new name later may invalidate it.
    return it == operations_.end() ? nullptr : &*it;
}

void OperationTable::Push(std::string name, ArgKind arg,
                          std::function<void(Component&, const OperationArg&)> fn)
{
    // A name declared twice keeps the later declaration, as an override would.
    for (Operation& existing : operations_) {
        if (existing.name == name) {
            existing.arg = arg;
            existing.invoke = std::move(fn);
            return;
        }
    }
    operations_.push_back({std::move(name), arg, std::move(fn)});
}

void SceneCheck::AtLeast(std::string_view field, size_t length, size_t minimum)
{
    // The minimum itself passes: with minimum 10, length 10 is accepted and 9 fails.
    if (length < minimum) Fail(field, fmt::format("needs at least {} entries, has {}", minimum, length));
}

void SceneCheck::NotNull(std::string_view field, const void* reference)
{
    if (reference == nullptr) Fail(field, "must be set");
}

}  // namespace encore
