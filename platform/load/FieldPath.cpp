/*
 * Turns a path text into one thing in a running scene and renders it as JSON. A path starting with
 * "/" or "@" is looked up directly as an object; any other is split into steps, which Walk and
 * Navigator follow by passing visitors to the components' Reflect methods, with a new Navigator
 * for each member or list entry. The walk ends in a PathTarget whose pointers refer to the live
 * scene, while plain values are copied out as JSON. Snapshot uses the same visiting without a
 * goal, to show a whole record. A path that cannot be followed ends in a PathError.
 */
#include "platform/load/FieldPath.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/base/Quoted.h"
#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"
#include "platform/scene/Audio.h"

namespace encore {

namespace {

using Json = nlohmann::ordered_json;

// Texts come from the scene, the save and the player: bytes that are not
// UTF-8 are replaced rather than thrown on.
std::string Dump(const Json& value)
{
    // An indent of -1 puts everything on one line.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The shortest decimal that reads back as the same float, so 0.1f shows as 0.1.
double Decimal(float value)
{
    // fmt writes the shortest text; not every standard library has
    // floating-point to_chars.
    const std::string text = fmt::format("{}", value);
    // Widening 0.1f directly would give 0.10000000149011612, and the JSON would show all those
    // digits. Reading the short text "0.1" back as a double gives the double that prints as 0.1.
    return std::strtod(text.c_str(), nullptr);
}

Json Vector(float a, float b)
{
    return Json::array({Decimal(a), Decimal(b)});
}

// One piece of the path after the leading class. For an index, `entry` is the number used for
// access and `name` keeps the digits as typed for messages: `[02]` has entry 2 and name "02".
struct Step {
    bool index;        // `[i]`, else `.name`
    std::string name;  // the member, or the index as written
    size_t entry = 0;
};

// "GameManager.gameplay.textLevelNumber" -> "GameManager", [.gameplay, .textLevelNumber]
std::vector<Step> ParseSteps(std::string_view path, std::string& type)
{
    const auto bad = [&](std::string_view why) -> PathError {
        return PathError(fmt::format("bad path {}: {}", Quoted(path), why));
    };
    // With no mark at all this is npos: the whole path becomes the class, the loop below does not
    // run, and the empty step list names the controller itself.
    size_t at = path.find_first_of(".[]");
    type = std::string(path.substr(0, at));
    if (type.empty()) throw bad("it starts with a controller class, \"/\" or \"@\"");
    std::vector<Step> steps;
    while (at < path.size()) {
        const char mark = path[at];
        if (mark == '.') {
            const size_t end = path.find_first_of(".[]", at + 1);
            // For the last name `end` is npos, and substr cuts the oversized length to what is
            // left; the loop then ends. After a trailing dot the name comes out empty and is
            // refused.
            const std::string_view name = path.substr(at + 1, end - at - 1);
            if (name.empty()) throw bad("a field name is missing after \".\"");
            steps.push_back({false, std::string(name)});
            at = end;
        } else if (mark == '[') {
            const size_t close = path.find(']', at);
            if (close == std::string_view::npos) throw bad("\"[\" is not closed");
            const std::string_view digits = path.substr(at + 1, close - at - 1);
            Step step{true, std::string(digits)};
            // from_chars stops quietly at the first character it cannot use, so "2x" would pass as
            // 2 without the test of `end`. A minus sign or a number too large for size_t is
            // refused too.
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), step.entry);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                throw bad(fmt::format("[{}] is not a list index", digits));
            steps.push_back(std::move(step));
            at = close + 1;
        } else {
            throw bad("stray \"]\"");
        }
    }
    return steps;
}

std::string StepText(const Step& step)
{
    return step.index ? "[" + step.name + "]" : "." + step.name;
}

// The path by which `get` and the scene file name the object: "@..." among the templates.
std::string PathOf(const Engine& engine, const GameObject& object)
{
    // Only the topmost parent tells whether the object belongs to the templates. For those, the
    // path's first character gives way to "@", so "/Fan" becomes "@Fan".
    const GameObject* top = &object;
    while (top->parent() != nullptr) top = top->parent();
    const std::string path = object.Path();
    if (top != engine.templates()) return path;
    return "@" + path.substr(1);
}

// A record's fields as shown by `get`: values as themselves, references as
// the paths of their objects, lists by length.
class Snapshot final : public FieldVisitor {
public:
    explicit Snapshot(const Engine& engine) : engine_(engine) {}

    // The ordered JSON type keeps insertion order, so fields appear in the order in which Reflect
    // visits them.
    Json fields = Json::object();

    // The visitor interface hands out mutable references because loading writes through it.
    // Snapshot and Navigator must only read, since these are the live fields of the scene.
    void Int(std::string_view name, int32_t& value) override { Put(name, value); }
    void Float(std::string_view name, float& value) override { Put(name, Decimal(value)); }
    void Bool(std::string_view name, bool& value) override { Put(name, value); }
    void Text(std::string_view name, std::string& value) override { Put(name, value); }
    void Sprite(std::string_view name, Picture& value) override { Put(name, value.name); }
    void Object(std::string_view name, GameObject*& value) override
    {
        // References are shown but not followed, so objects that refer to each other cannot make
        // the snapshot run in circles.
        Put(name, value == nullptr ? Json(nullptr) : Json(PathOf(engine_, *value)));
    }
    void Reference(std::string_view name, ReferenceSlot& slot) override
    {
        Component* const component = slot.Get();
        Put(name, component == nullptr ? Json(nullptr) : Json(PathOf(engine_, component->gameObject())));
    }
    void List(std::string_view name, ListSlot& list) override { Put(name, Json{{"length", list.Size()}}); }
    void Record(std::string_view name, RecordSlot& record) override
    {
        // A nested record is shown in full, by a snapshot of its own, unlike a list, which is not
        // opened.
        Snapshot inner(engine_);
        record.Reflect(inner);
        Put(name, std::move(inner.fields));
    }

private:
    const Engine& engine_;
    void Put(std::string_view name, Json value) { fields[std::string(name)] = std::move(value); }
};

// The two classes need each other: Navigator holds a Walk, and Walk creates Navigators. The
// Navigator methods that use Walk are therefore defined after both.
class Walk;

// Visits fields until it meets the one named by the next step (or, for a
// list entry, takes whatever it is given) and follows the rest of the path
// from there.
class Navigator final : public FieldVisitor {
public:
    Navigator(const Walk& walk, size_t next, std::string described, std::optional<std::string> wanted)
        : walk_(walk), next_(next), described_(std::move(described)), wanted_(std::move(wanted))
    {
    }

    // Empty means that no field has matched yet. That differs from a target of kind Unset, where
    // the field was found but refers to nothing.
    std::optional<PathTarget> result;

    void Int(std::string_view name, int32_t& value) override { Arrive(name, Json(value)); }
    void Float(std::string_view name, float& value) override { Arrive(name, Json(Decimal(value))); }
    void Bool(std::string_view name, bool& value) override { Arrive(name, Json(value)); }
    void Text(std::string_view name, std::string& value) override { Arrive(name, Json(value)); }
    void Sprite(std::string_view name, Picture& value) override { Arrive(name, Json(value.name)); }
    void Object(std::string_view name, GameObject*& value) override;
    void Reference(std::string_view name, ReferenceSlot& slot) override;
    void List(std::string_view name, ListSlot& list) override;
    void Record(std::string_view name, RecordSlot& record) override;

private:
    // Reflect cannot be stopped halfway, so visits go on after a match; testing `result` first
    // makes the first match win and keeps later fields from being followed. Without a wanted name,
    // the first field offered is taken.
    bool Wants(std::string_view name) const { return !result && (!wanted_ || *wanted_ == name); }
    void Arrive(std::string_view name, Json value);

    const Walk& walk_;
    size_t next_;            // the step after this field
    std::string described_;  // the path up to and including this field
    std::optional<std::string> wanted_;
};

class Walk {
public:
    // ParseSteps returns the steps and also fills type_. A malformed path throws here, before the
    // scene is searched.
    Walk(const Engine& engine, std::string_view path) : engine_(engine) { steps_ = ParseSteps(path, type_); }

    const Engine& engine() const { return engine_; }

    PathTarget Run() const
    {
        Component* const controller = engine_.FindController(type_);
        if (controller == nullptr) throw PathError(fmt::format("no {} in the scene", type_));
        return FromComponent(*controller, 0, type_);
    }

    bool Done(size_t next) const { return next >= steps_.size(); }
    // Has no range check: call it only when Done(next) is false.
    const Step& At(size_t next) const { return steps_[next]; }

    // Follows the path from a component reached after `described`.
    PathTarget FromComponent(Component& component, size_t next, const std::string& described) const
    {
        // With "GameManager" alone there are no steps, and the controller itself is the target.
        if (Done(next)) return {PathTarget::Kind::Component, nullptr, &component, nullptr};
        return Member(next, described, [&](FieldVisitor& v) { component.Reflect(v); });
    }

    // Looks up the member step `next` among the fields that `reflect` declares.
    template <class Reflect>
    PathTarget Member(size_t next, const std::string& described, Reflect reflect) const
    {
        // Both callers, FromComponent and Navigator::Record, have already checked that this step
        // exists.
        const Step& step = At(next);
        if (step.index)
            throw PathError(
                fmt::format("{} is not a list, so it has no {}", Quoted(described), StepText(step)));
        // In "GameManager.gameplay.textLevelNumber" the first Navigator wants "gameplay" with next
        // 1. If that field is a reference, it comes back through FromComponent, and a second
        // Navigator wants "textLevelNumber" with next 2, where Done is true and the walk ends.
        Navigator navigator(*this, next + 1, described + "." + step.name, step.name);
        reflect(navigator);
        // Reflect returns nothing, so an unknown name shows only by the result still being empty.
        if (!navigator.result)
            throw PathError(fmt::format("{} has no field {}", Quoted(described), Quoted(step.name)));
        return std::move(*navigator.result);
    }

    // Needs a step that is still left, as the message quotes it. It always throws, and callers
    // rely on that by carrying on without a return.
    [[noreturn]] void NoFurther(size_t next, const std::string& described, std::string_view what) const
    {
        throw PathError(
            fmt::format("{} is {}, so it has no {}", Quoted(described), what, StepText(At(next))));
    }

private:
    const Engine& engine_;
    std::string type_;
    std::vector<Step> steps_;
};

void Navigator::Arrive(std::string_view name, Json value)
{
    if (!Wants(name)) return;
    // A plain value has no members or entries, so a step after it is an error, not something to
    // ignore.
    if (!walk_.Done(next_)) walk_.NoFurther(next_, described_, "a value");
    result = PathTarget{PathTarget::Kind::Value, nullptr, nullptr, std::move(value)};
}

void Navigator::Object(std::string_view name, GameObject*& value)
{
    if (!Wants(name)) return;
    if (!walk_.Done(next_)) walk_.NoFurther(next_, described_, "an object");
    // A default PathTarget has kind Unset, so an empty reference at the end of a path is an
    // answer, not an error.
    result = value == nullptr ? PathTarget{} : PathTarget{PathTarget::Kind::Object, value, nullptr, nullptr};
}

void Navigator::Reference(std::string_view name, ReferenceSlot& slot)
{
    if (!Wants(name)) return;
    Component* const component = slot.Get();
    if (component == nullptr) {
        if (!walk_.Done(next_)) walk_.NoFurther(next_, described_, "unset");
        result = PathTarget{};
        return;
    }
    // Crossing a reference uses up no step: next_ is passed on unchanged, and the rest of the path
    // is looked up among the component's own fields.
    result = walk_.FromComponent(*component, next_, described_);
}

void Navigator::List(std::string_view name, ListSlot& list)
{
    if (!Wants(name)) return;
    if (walk_.Done(next_)) {
        result = PathTarget{PathTarget::Kind::Value, nullptr, nullptr, Json{{"length", list.Size()}}};
        return;
    }
    const Step& step = walk_.At(next_);
    if (!step.index) walk_.NoFurther(next_, described_, "a list");
    // Checked before Element is asked for the entry. With 3 entries, [2] is the last one accepted.
    if (step.entry >= list.Size())
        throw PathError(
            fmt::format("{} has {} entries, so it has no [{}]", Quoted(described_), list.Size(), step.entry));
    // Entries have no names, hence the empty wanted name. In "Location.listScene[1].goButton" this
    // Navigator stands at "Location.listScene[1]" with next 2, so a record found there goes on to
    // look up "goButton".
    Navigator entry(walk_, next_ + 1, fmt::format("{}[{}]", described_, step.entry), std::nullopt);
    list.Element(step.entry, "", entry);
    result = std::move(entry.result);
}

void Navigator::Record(std::string_view name, RecordSlot& record)
{
    if (!Wants(name)) return;
    // A path that ends on a record yields a copy of its fields; one that goes on looks for the
    // next member inside it, as it would in a component.
    if (walk_.Done(next_)) {
        Snapshot snapshot(walk_.engine());
        record.Reflect(snapshot);
        result = PathTarget{PathTarget::Kind::Value, nullptr, nullptr, std::move(snapshot.fields)};
        return;
    }
    result = walk_.Member(next_, described_, [&](FieldVisitor& v) { record.Reflect(v); });
}

Json RenderObject(const GameObject& object)
{
    const Vec3 position = object.position();
    return Json{{"active", object.activeSelf()},
                {"activeInHierarchy", object.activeInHierarchy()},
                {"position", Json::array({Decimal(position.x), Decimal(position.y), Decimal(position.z)})},
                {"children", object.childCount()}};
}

Json RenderComponent(const Component& component)
{
    // A component type without a case here shows only its type name at the end. A new case should
    // also be added to the key list at RenderTarget's declaration.
    if (const auto* label = dynamic_cast<const Label*>(&component)) return Json{{"text", label->text}};
    if (const auto* image = dynamic_cast<const Image*>(&component))
        return Json{{"enabled", image->enabled},
                    {"fill", Decimal(image->fill)},
                    {"sprite", image->sprite.name},
                    {"raycastTarget", image->raycastTarget}};
    if (const auto* toggle = dynamic_cast<const Toggle*>(&component)) return Json{{"on", toggle->isOn()}};
    if (const auto* source = dynamic_cast<const AudioSource*>(&component))
        return Json{{"playing", source->IsPlaying()}};
    if (const auto* animator = dynamic_cast<const Animator*>(&component))
        return Json{{"state", animator->state()}};
    if (const auto* renderer = dynamic_cast<const Renderer*>(&component)) {
        // A slot whose offset was never set reads as 0, 0, so the answer always has two numbers.
        const auto [u, v] = renderer->material().TextureOffset("_MainTex");
        return Json{{"offset", Vector(u, v)}};
    }
    return Json{{"type", std::string(component.Type())}};
}

}  // namespace

PathTarget ResolvePath(const Engine& engine, std::string_view path)
{
    // Must come before front(), which is undefined on an empty view.
    if (path.empty()) throw PathError("an empty path names nothing");
    // Scene paths go to Find whole, so a dot or bracket in one belongs to an object's name and
    // does not start a field step.
    if (path.front() == '/' || path.front() == '@') {
        GameObject* const object = engine.Find(path);
        if (object == nullptr) throw PathError(fmt::format("no object at {}", Quoted(path)));
        return {PathTarget::Kind::Object, object, nullptr, nullptr};
    }
    // The Walk is gone once this returns; the target keeps nothing of it, only scene pointers or
    // copied JSON.
    return Walk(engine, path).Run();
}

nlohmann::ordered_json RenderTarget(const PathTarget& target)
{
    switch (target.kind) {
        case PathTarget::Kind::Object:
            return RenderObject(*target.object);
        case PathTarget::Kind::Component:
            return RenderComponent(*target.component);
        case PathTarget::Kind::Value:
            return target.value;
        case PathTarget::Kind::Unset:
            break;
    }
    // Turns into a JSON null, which is how an unset reference is shown.
    return nullptr;
}

std::string RenderPath(const Engine& engine, std::string_view path)
{
    return Dump(RenderTarget(ResolvePath(engine, path)));
}

// The path serves only for the messages. Object and Component targets are dereferenced unchecked,
// so a hand-made target must have the pointer that matches its kind.
GameObject& ObjectOf(const PathTarget& target, std::string_view path)
{
    switch (target.kind) {
        case PathTarget::Kind::Object:
            return *target.object;
        case PathTarget::Kind::Component:
            return target.component->gameObject();
        case PathTarget::Kind::Value:
            throw PathError(fmt::format("{} is a value, not an object", Quoted(path)));
        case PathTarget::Kind::Unset:
            break;
    }
    throw PathError(fmt::format("{} is unset", Quoted(path)));
}

GameObject& ResolveObject(const Engine& engine, std::string_view path)
{
    return ObjectOf(ResolvePath(engine, path), path);
}

void ThrowMissingComponent(std::string_view path, std::string_view type)
{
    // ResolveAs comes here when neither the target itself nor the object it stands for has the
    // wanted type.
    throw PathError(fmt::format("{} has no {}", Quoted(path), type));
}

}  // namespace encore
