/*
 * Turns scene text in JSON into a tree of live objects, or throws a SceneError that says where the
 * text went wrong. The text is parsed into a document by SceneDocument, then Loader walks that
 * document in passes: it builds the objects and components, binds their fields, then validates
 * them. The order matters because a field may name an object written further down, and a check may
 * look at what another component was given. Loader hands a field visitor to a component's Reflect;
 * ObjectFields and EntryField call back into the Loader's Read functions, and these recurse for
 * lists and records. The passes share a list of pending components that borrows from the parsed
 * document, so the document has to outlive the load.
 */
#include "platform/load/SceneLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "platform/base/Quoted.h"
#include "platform/draw/Accessibility.h"
#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"
#include "platform/scene/Audio.h"
#include "platform/scene/ScenePath.h"
#include "platform/scene/Tweens.h"

namespace encore {

// Null stands for an unknown type name and is no error here; BuildComponents turns it into a
// message that carries the place of the "type" key.
std::unique_ptr<Component> ComponentFactory::Make(std::string_view type) const
{
    const auto maker = makers_.find(type);
    if (maker == makers_.end()) return nullptr;
    return maker->second();
}

bool ComponentFactory::Knows(std::string_view type) const
{
    return makers_.contains(type);
}

// A scene may use these types only if the factory it is loaded with has them, so this has to run
// before the load. Otherwise an entry such as {"type": "Label"} fails as an unknown component
// type.
void AddEngineComponents(ComponentFactory& factory)
{
    factory.Add<Label>();
    factory.Add<Image>();
    factory.Add<Toggle>();
    factory.Add<Button>();
    factory.Add<TextInput>();
    factory.Add<WindowOpening>();
    factory.Add<AudioSource>();
    factory.Add<Animator>();
    factory.Add<Renderer>();
    factory.Add<SpriteRenderer>();
    factory.Add<ParticleEffect>();
    factory.Add<TweenPreset>();
    factory.Add<Accessible>();
}

namespace {

using nlohmann::json;

// Escapes a name for use as one token of a JSON Pointer.
std::string PointerToken(std::string_view name)
{
    // Works on one character at a time, so an escape just written is never escaped again: "a/b~c"
    // gives "a~1b~0c". The cast to unsigned char below keeps the bytes of UTF-8 letters, which are
    // negative where char is signed, from counting as control characters.
    std::string token;
    for (const char c : name) {
        if (c == '~')
            token += "~0";
        else if (c == '/')
            token += "~1";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            token += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));  // messages stay on one line
        else
            token += c;
    }
    return token;
}

// "question.textAnswer[2]" -> "/question/textAnswer/2"
std::string FieldPathToPointer(std::string_view field)
{
    // For "question.textAnswer[2]" the dot flushes "question", the "[" flushes "textAnswer" and
    // the "]" flushes "2". An empty field gives an empty pointer, so a check that names no field
    // reports the component itself.
    std::string pointer;
    std::string name;
    const auto flush = [&] {
        pointer += '/';
        pointer += PointerToken(name);
        name.clear();
    };
    for (const char c : field) {
        if (c == '.' || c == '[') {
            // The name is empty after a "]", as at the dot in "buttons[2].label" or the second "["
            // in "grid[1][2]"; flushing there would put an empty step in the pointer.
            if (!name.empty()) flush();
        } else if (c == ']') {
            flush();
        } else {
            name += c;
        }
    }
    if (!name.empty()) flush();
    return pointer;
}

// How a wrong value reads in a message: short values as written, containers by kind.
std::string Describe(const json& value)
{
    if (value.is_object()) return "an object";
    if (value.is_array()) return "a list";
    std::string text = value.dump();
    if (text.size() <= 40) return text;
    // 37 bytes and the three dots make 40, the longest text shown whole. text[cut] is the first
    // byte dropped: if a three-byte letter fills bytes 36 to 38, byte 37 is a continuation, cut
    // steps back to 36, and the letter is dropped entire.
    size_t cut = 37;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;  // whole UTF-8 letters only
    return text.substr(0, cut) + "...";
}

// Where a value sits: its JSON Pointer in the file and its field path in the
// component ("board.countLabel", "buttons[2]"). Each step links to the one it
// was taken from, which outlives it (the reading recurses), and the texts are
// made only when asked for, by a message or an audio binding: a load passes
// tens of thousands of values.
class Site {
public:
    // Starts a chain. The view is not copied, so the pointer text must live as long as this Site
    // and the steps taken from it.
    explicit Site(std::string_view pointer) : top_(pointer) {}

    // The result keeps the address of this Site and a view of the name, so both must outlive it.
    // Copying a Site is fine, since the copy links to the same parent, but a step must not be kept
    // after its parent is gone.
    Site Member(std::string_view name) const { return Site(*this, name, 0, false); }
    Site Entry(size_t index) const { return Site(*this, {}, index, true); }

    // Recurses up to the first step and appends on the way back: from "/objects/0/components/1",
    // the member "buttons" and its entry 2 give "/objects/0/components/1/buttons/2".
    std::string pointer() const
    {
        if (from_ == nullptr) return std::string(top_);
        return from_->pointer() + "/" + (entry_ ? std::to_string(index_) : PointerToken(name_));
    }
    // The first step contributes nothing, so the path starts at the component, and a member
    // directly below it gets no leading dot. The same steps that end a pointer in "/buttons/2"
    // read "buttons[2]" here. Names go in unescaped, unlike in pointer().
    std::string field() const
    {
        if (from_ == nullptr) return "";
        const std::string above = from_->field();
        if (entry_) return fmt::format("{}[{}]", above, index_);
        return above.empty() ? std::string(name_) : above + "." + std::string(name_);
    }

private:
    Site(const Site& from, std::string_view name, size_t index, bool entry)
        : from_(&from), name_(name), index_(index), entry_(entry)
    {
    }

    const Site* from_ = nullptr;
    std::string_view top_;   // the pointer of the first step
    std::string_view name_;  // a member's key
    size_t index_ = 0;       // an entry's place in its list
    bool entry_ = false;
};

// A component made in the first pass, waiting for its values.
struct Pending {
    // Borrowed: the component belongs to its GameObject and the entry to the parsed document. The
    // pointer text is the record's own, since the string it came from ends with the loop that
    // built it.
    Component* component;
    const json* entry;
    std::string pointer;
    bool inTemplates;
};

class Loader;

// Visits the fields a component or record declares and takes each one's value
// from a JSON object; keys that no field claims are reported afterwards.
class ObjectFields final : public FieldVisitor {
public:
    // The site is taken by value because the steps made for the fields link to site_, which then
    // lives as long as this visitor. The object is only referenced, and the addresses in claimed_
    // point into it, so it must not change while the fields are visited.
    ObjectFields(Loader& loader, const json& object, Site site, std::string owner)
        : loader_(loader), object_(object), site_(std::move(site)), owner_(std::move(owner))
    {
    }

    void Int(std::string_view name, int32_t& value) override;
    void Float(std::string_view name, float& value) override;
    void Bool(std::string_view name, bool& value) override;
    void Text(std::string_view name, std::string& value) override;
    void Sprite(std::string_view name, Picture& value) override;
    void Object(std::string_view name, GameObject*& value) override;
    void Reference(std::string_view name, ReferenceSlot& slot) override;
    void List(std::string_view name, ListSlot& list) override;
    void Record(std::string_view name, RecordSlot& record) override;

    // Fails on the first key that is no declared field; `skip` is not a field ("type").
    void RejectUnclaimed(std::string_view skip) const;

private:
    // Looks a key up and marks it as taken. Null means the key is absent, and the field methods
    // then leave the value as it was, so the component's own default stands. An explicit null is
    // found and passed on to the reader, which may refuse it.
    const json* Claim(std::string_view name);

    Loader& loader_;
    const json& object_;
    Site site_;
    std::string owner_;                 // "Label", "GameManager.gameplay"
    std::vector<const json*> claimed_;  // the values taken: an object has a few keys
};

// Takes the value of one list entry, whatever kind the entry is.
class EntryField final : public FieldVisitor {
public:
    // The names passed to the methods are ignored, since an entry is known by its place and site_
    // already holds that. The owner is a view of the string held by the surrounding ObjectFields,
    // which stays alive while its list is read.
    EntryField(Loader& loader, const json& value, Site site, std::string_view owner)
        : loader_(loader), value_(value), site_(std::move(site)), owner_(owner)
    {
    }

    void Int(std::string_view, int32_t& value) override;
    void Float(std::string_view, float& value) override;
    void Bool(std::string_view, bool& value) override;
    void Text(std::string_view, std::string& value) override;
    void Sprite(std::string_view, Picture& value) override;
    void Object(std::string_view, GameObject*& value) override;
    void Reference(std::string_view, ReferenceSlot& slot) override;
    void List(std::string_view, ListSlot& list) override;
    void Record(std::string_view, RecordSlot& record) override;

private:
    Loader& loader_;
    const json& value_;
    Site site_;
    std::string_view owner_;
};

// Serves one load: the pending components, the audio bindings and the root pointers are filled by
// Load and not reset. A failure at any point leaves by exception, and the unfinished scene is
// destroyed with its unique_ptrs.
class Loader {
public:
    Loader(std::string_view file, const ComponentFactory& factory) : file_(file), factory_(factory) {}

    Scene Load(const json& document)
    {
        if (!document.is_object())
            Fail("", fmt::format(R"(a scene is an object {{"objects": [...], "templates": [...]}}, got {})",
                                 Describe(document)));
        for (const auto& [key, value] : document.items())
            if (key != "objects" && key != "templates")
                Fail("/" + PointerToken(key),
                     fmt::format(R"(unknown key {}; a scene has "objects" and "templates")", Quoted(key)));

        // The two roots have empty names. The raw pointers below stay valid when the Scene is
        // returned, because moving a unique_ptr does not move the object it owns.
        Scene scene{std::make_unique<GameObject>(""), std::make_unique<GameObject>("")};
        root_ = scene.root.get();
        templates_ = scene.templates.get();

        // Pass one: every object and component exists before any value is
        // bound, so references may point forward.
        if (const auto objects = document.find("objects"); objects != document.end())
            BuildChildren(*objects, "/objects", *root_, false);
        if (const auto templates = document.find("templates"); templates != document.end())
            BuildChildren(*templates, "/templates", *templates_, true);

        // Pass two: the values.
        for (const Pending& pending : pending_) Bind(pending);
        // Runs after all values are bound and in the order the references were read. A source that
        // already has a name keeps it, so when two fields refer to the same AudioSource the first
        // one names it.
        for (const auto& [source, name] : audioBindings_)
            if (source->boundName.empty()) source->boundName = name;

        // A separate loop, since a check may follow a reference to a component that comes later in
        // the file; inside the binding loop it would see that component with its defaults.
        for (const Pending& pending : pending_) Check(pending);
        return scene;
    }

    // An empty pointer means the document as a whole and is left out of the message. Callers rely
    // on this never returning: the code after a failed check reads the value as if the check had
    // passed.
    [[noreturn]] void Fail(std::string_view pointer, std::string_view what) const
    {
        if (pointer.empty()) throw SceneError(fmt::format("{}: {}", file_, what));
        throw SceneError(fmt::format("{}: {}: {}", file_, pointer, what));
    }

    // --- values of fields ----------------------------------------------------

    void ReadInt(const json& value, const Site& site, int32_t& out) const
    {
        // This test comes first because is_number_integer() is also true for unsigned values,
        // which is how the parser stores numbers without a minus sign. The comparison is made in
        // uint64_t: read as int64_t, 18446744073709551615 would become -1 and pass as in range.
        if (value.is_number_unsigned()) {
            if (value.get<uint64_t>() > uint64_t{std::numeric_limits<int32_t>::max()})
                Fail(site.pointer(), fmt::format("{} is out of the 32-bit integer range", value.dump()));
        } else if (value.is_number_integer()) {
            const int64_t number = value.get<int64_t>();
            if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
                Fail(site.pointer(), fmt::format("{} is out of the 32-bit integer range", value.dump()));
        } else {
            // A number written with a fraction or an exponent lands here even if it is whole, so
            // 2.0 is refused for an integer field.
            Fail(site.pointer(), fmt::format("expected an integer, got {}", Describe(value)));
        }
        out = static_cast<int32_t>(value.get<int64_t>());
    }

    void ReadFloat(const json& value, const Site& site, float& out) const
    {
        if (!value.is_number())
            Fail(site.pointer(), fmt::format("expected a number, got {}", Describe(value)));
        // Integers are accepted too. The parser refuses what a double cannot hold, but 1e39 is a
        // valid double that becomes infinite as a float, which the next check catches. The field
        // is assigned only after the checks, so a refused value never reaches it.
        const float number = value.get<float>();
        if (!std::isfinite(number))
            Fail(site.pointer(), fmt::format("{} is out of the number range", value.dump()));
        out = number;
    }

    void ReadBool(const json& value, const Site& site, bool& out) const
    {
        if (!value.is_boolean())
            Fail(site.pointer(), fmt::format("expected true or false, got {}", Describe(value)));
        out = value.get<bool>();
    }

    void ReadText(const json& value, const Site& site, std::string& out) const
    {
        if (!value.is_string())
            Fail(site.pointer(), fmt::format("expected a string, got {}", Describe(value)));
        out = value.get<std::string>();
    }

    void ReadPicture(const json& value, const Site& site, Picture& out) const
    {
        if (!value.is_string())
            Fail(site.pointer(),
                 fmt::format(R"(expected a picture name ("" for none), got {})", Describe(value)));
        out.name = value.get<std::string>();
    }

    void ReadObject(const json& value, const Site& site, GameObject*& out) const
    {
        // Null clears the field, whereas a missing key would leave it alone. Anything else must be
        // a path to an existing object, or Target throws.
        out = value.is_null() ? nullptr : &Target(value, site);
    }

    void ReadReference(const json& value, const Site& site, ReferenceSlot& slot, std::string_view owner)
    {
        // Handled before Target, which takes nothing but strings. The result of Set is not checked
        // here, unlike for a component below.
        if (value.is_null()) {
            slot.Set(nullptr);
            return;
        }
        const GameObject& object = Target(value, site);
        // The path names an object, and the slot picks the component on it that fits. Having no
        // such component and having the slot refuse it are reported alike.
        Component* const component = slot.FindOn(object);
        if (component == nullptr || !slot.Set(component))
            Fail(site.pointer(),
                 fmt::format("{} has no {}", Quoted(value.get<std::string>()), slot.TypeName()));
        // The name is only recorded here and applied once everything is bound. site.field()
        // already starts at the component, so the owner is cut to its class name: with owner
        // "GameManager.board" and field "board.tickSound" the result is
        // "GameManager.board.tickSound", with "board" once.
        if (auto* const source = dynamic_cast<AudioSource*>(component))
            audioBindings_.emplace_back(source, fmt::format("{}.{}", RootOwner(owner), site.field()));
    }

    void ReadList(const json& value, const Site& site, ListSlot& list, std::string_view owner)
    {
        if (!value.is_array()) Fail(site.pointer(), fmt::format("expected a list, got {}", Describe(value)));
        // The list takes the length written in the file before any entry is read, so an empty list
        // in the file leaves an empty list. Element then has the visitor called for the entry's
        // kind, which leads back to the matching Read function.
        list.Resize(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            EntryField entry(*this, value[i], site.Entry(i), owner);
            list.Element(i, "", entry);
        }
    }

    void ReadRecord(const json& value, const Site& site, RecordSlot& record, std::string_view owner)
    {
        if (!value.is_object())
            Fail(site.pointer(), fmt::format("expected an object, got {}", Describe(value)));
        // The nested visitor gets a new owner for its messages, built from the class name and the
        // whole field path, so a record inside a record reads "GameManager.gameplay.timer".
        // Unknown keys are refused at this level too, and "type" is one of them unless the record
        // declares it.
        ObjectFields fields(*this, value, site, fmt::format("{}.{}", RootOwner(owner), site.field()));
        record.Reflect(fields);
        fields.RejectUnclaimed("");
    }

private:
    // Gives "GameManager" for "GameManager.gameplay". Without a dot, find returns npos and substr
    // keeps the whole text.
    static std::string_view RootOwner(std::string_view owner) { return owner.substr(0, owner.find('.')); }

    // --- pass one --------------------------------------------------------------

    void BuildChildren(const json& list, const std::string& pointer, GameObject& parent, bool inTemplates)
    {
        if (!list.is_array())
            Fail(pointer, fmt::format("expected a list of objects, got {}", Describe(list)));
        // Sibling names must differ because paths find objects by name. The set covers one list
        // only, so the same name may appear under another parent.
        std::set<std::string, std::less<>> names;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string here = fmt::format("{}/{}", pointer, i);
            // Builds the whole subtree first, so an error inside a child is reported before a
            // clash of its name.
            std::unique_ptr<GameObject> child = BuildObject(list[i], here, inTemplates);
            if (!names.insert(child->name()).second)
                Fail(here + "/name",
                     fmt::format("another object beside this one is named {}", Quoted(child->name())));
            parent.AddChild(std::move(child));
        }
    }

    std::unique_ptr<GameObject> BuildObject(const json& entry, const std::string& pointer, bool inTemplates)
    {
        if (!entry.is_object()) Fail(pointer, fmt::format("expected an object, got {}", Describe(entry)));
        static const std::set<std::string, std::less<>> kKeys = {
            "name", "active", "position", "rotation", "size", "alpha", "scale", "components", "children"};
        for (const auto& [key, value] : entry.items())
            if (!kKeys.contains(key))
                Fail(pointer + "/" + PointerToken(key),
                     fmt::format(
                         "unknown key {}; an object has name, active, position, rotation, size, alpha, "
                         "scale, components and children",
                         Quoted(key)));

        // The name is the one required key; the others are applied only when present and otherwise
        // leave the object's defaults. It must be a string that is not empty, and "/" is refused
        // because it separates the steps of a path.
        const auto name = entry.find("name");
        if (name == entry.end()) Fail(pointer, R"(an object needs a "name")");
        if (!name->is_string() || name->get<std::string>().empty())
            Fail(pointer + "/name", fmt::format("expected a name, got {}", Describe(*name)));
        if (name->get<std::string>().find('/') != std::string::npos)
            Fail(pointer + "/name", R"(a name cannot contain "/")");

        auto object = std::make_unique<GameObject>(name->get<std::string>());
        const Site site(pointer);
        if (const auto active = entry.find("active"); active != entry.end()) {
            bool on = true;
            ReadBool(*active, site.Member("active"), on);
            object->SetActive(on);
        }
        if (const auto position = entry.find("position"); position != entry.end())
            object->SetLocalPosition(ReadVec3(*position, pointer + "/position"));
        if (const auto rotation = entry.find("rotation"); rotation != entry.end())
            object->SetLocalRotation(Quat::FromEuler(ReadVec3(*rotation, pointer + "/rotation")));
        if (const auto size = entry.find("size"); size != entry.end()) {
            if (!size->is_array() || size->size() != 2)
                Fail(pointer + "/size", fmt::format("expected [width, height], got {}", Describe(*size)));
            // Member() makes a temporary that Entry() links to, and it lives until the end of this
            // statement. Keeping the entry's Site in a variable would leave it pointing at a dead
            // parent.
            ReadFloat((*size)[0], site.Member("size").Entry(0), object->width);
            ReadFloat((*size)[1], site.Member("size").Entry(1), object->height);
        }
        if (const auto alpha = entry.find("alpha"); alpha != entry.end())
            ReadFloat(*alpha, site.Member("alpha"), object->alpha);
        if (const auto scale = entry.find("scale"); scale != entry.end())
            ReadFloat(*scale, site.Member("scale"), object->scale);

        // Components are queued before the children are built, so pending_ follows the file from
        // parent to child. SceneController depends on this order when it takes the first match.
        if (const auto components = entry.find("components"); components != entry.end())
            BuildComponents(*components, pointer + "/components", *object, inTemplates);
        if (const auto children = entry.find("children"); children != entry.end()) {
            // Every step down the tree is a step down the stack, here and in the engine.
            if (++depth_ > kMaxDepth)
                Fail(pointer + "/children", fmt::format("objects nest more than {} deep", kMaxDepth));
            BuildChildren(*children, pointer + "/children", *object, inTemplates);
            // Counts the levels of "children" open at the moment: the top lists are read at 0, the
            // hundredth level is accepted and the next one fails. An exception skips this line,
            // which does no harm because it also ends the load.
            --depth_;
        }
        return object;
    }

    // Exactly three numbers are required. They are read through ReadFloat, so a bad one is
    // reported at its own place, such as "/objects/0/position/1".
    Vec3 ReadVec3(const json& value, const std::string& pointer) const
    {
        if (!value.is_array() || value.size() != 3)
            Fail(pointer, fmt::format("expected [x, y, z], got {}", Describe(value)));
        const Site site(pointer);
        Vec3 v;
        ReadFloat(value[0], site.Entry(0), v.x);
        ReadFloat(value[1], site.Entry(1), v.y);
        ReadFloat(value[2], site.Entry(2), v.z);
        return v;
    }

    void BuildComponents(const json& list, const std::string& pointer, GameObject& object, bool inTemplates)
    {
        if (!list.is_array())
            Fail(pointer, fmt::format("expected a list of components, got {}", Describe(list)));
        for (size_t i = 0; i < list.size(); ++i) {
            const json& entry = list[i];
            const std::string here = fmt::format("{}/{}", pointer, i);
            if (!entry.is_object())
                Fail(here, fmt::format("expected a component object, got {}", Describe(entry)));
            const auto type = entry.find("type");
            if (type == entry.end()) Fail(here, R"(a component needs a "type")");
            if (!type->is_string())
                Fail(here + "/type", fmt::format("expected a component type, got {}", Describe(*type)));
            std::unique_ptr<Component> component = factory_.Make(type->get<std::string>());
            if (component == nullptr)
                Fail(here + "/type",
                     fmt::format("unknown component type {}", Quoted(type->get<std::string>())));
            Component& added = object.AddComponent(std::move(component));
            // Only the type has been looked at so far. The other keys wait for Bind, when paths to
            // objects anywhere in the file can be resolved.
            pending_.push_back({&added, &entry, here, inTemplates});
        }
    }

    // Never yields null: a value that is no path, or a path that leads nowhere, throws. It works
    // for paths in either direction because it is reached only while binding, when both trees are
    // complete.
    GameObject& Target(const json& value, const Site& site) const
    {
        if (!value.is_string())
            Fail(site.pointer(),
                 fmt::format(R"(expected a path ("/A/B" or "@A/B") or null, got {})", Describe(value)));
        const std::string path = value.get<std::string>();
        if (path.empty() || (path.front() != '/' && path.front() != '@'))
            Fail(site.pointer(),
                 fmt::format(R"({} is not a path: start it with "/" (scene) or "@" (templates))",
                             Quoted(path)));
        GameObject* const found = FindByPath(root_, templates_, path);
        if (found == nullptr) Fail(site.pointer(), fmt::format("no object at {}", Quoted(path)));
        return *found;
    }

    // --- pass two ----------------------------------------------------------------

    void Bind(const Pending& pending)
    {
        // Site views pending.pointer, a string inside pending_. That vector must therefore not
        // grow during the second pass, and nothing called from here adds to it.
        ObjectFields fields(*this, *pending.entry, Site(pending.pointer),
                            std::string(pending.component->Type()));
        pending.component->Reflect(fields);
        // "type" was used up by BuildComponents and is not a declared field, so it is exempt. This
        // has to follow Reflect, since before it no key is claimed.
        fields.RejectUnclaimed("type");
    }

    // The component's own requirements, then the controls' bindings.
    void Check(const Pending& pending) const
    {
        // Adapts the field paths a component reports to places in the file: "buttons[2]" becomes
        // "/buttons/2" behind the component's own pointer. Its Fail throws, so Validate ends at
        // the first problem.
        class Reporter final : public SceneCheck {
        public:
            Reporter(const Loader& loader, const std::string& pointer) : loader_(loader), pointer_(pointer) {}
            void Fail(std::string_view field, std::string_view what) override
            {
                loader_.Fail(pointer_ + FieldPathToPointer(field), what);
            }

        private:
            const Loader& loader_;
            const std::string& pointer_;
        };
        Reporter reporter(*this, pending.pointer);
        pending.component->Validate(reporter);

        // Buttons and toggles have actions that name operations on other components. Those need
        // the list of all components, which the Loader has.
        if (const auto* const button = dynamic_cast<const Button*>(pending.component))
            CheckActions(button->onClick, pending.pointer + "/onClick");
        if (const auto* const toggle = dynamic_cast<const Toggle*>(pending.component))
            CheckActions(toggle->onValueChanged, pending.pointer + "/onValueChanged");
    }

    // A misspelt binding would make a control silently do nothing; it is
    // caught here instead.
    void CheckActions(const std::vector<ControlAction>& actions, const std::string& pointer) const
    {
        for (size_t i = 0; i < actions.size(); ++i) {
            const ControlAction& action = actions[i];
            const std::string here = fmt::format("{}/{}", pointer, i);
            // Counts the forms in use. An action with none, or with both "call" and "show", is
            // refused; one that shows or hides an object needs no further checks.
            const int set =
                int{!action.call.empty()} + int{action.show != nullptr} + int{action.hide != nullptr};
            if (set != 1) Fail(here, R"(an action does exactly one of "call", "show" and "hide")");
            if (action.call.empty()) continue;

            // Splits at the first dot, so "Game.Start" gives type "Game" and name "Start". Without
            // a dot, or with nothing before or after it, as in ".Start" and "Game.", the text is
            // refused.
            const size_t dot = action.call.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == action.call.size())
                Fail(here + "/call",
                     fmt::format(R"(expected "Class.Operation", got {})", Quoted(action.call)));
            const std::string_view type = std::string_view(action.call).substr(0, dot);
            const std::string_view name = std::string_view(action.call).substr(dot + 1);
            Component* const controller = SceneController(type);
            if (controller == nullptr) Fail(here + "/call", fmt::format("no {} in the scene to call", type));
            // The operations are asked of the component the scene contains. A table is filled
            // afresh for each action, and the operation found points into it, so the table has to
            // stay alive through the checks below.
            OperationTable table;
            controller->DeclareOperations(table);
            const Operation* const operation = table.Find(name);
            if (operation == nullptr)
                Fail(here + "/call", fmt::format("{} has no operation {}", type, Quoted(name)));
            if (operation->arg == ArgKind::Label && !Carries<Label>(action.objectArg))
                Fail(here + "/objectArg",
                     fmt::format("{} takes a label: name an object with a Label", action.call));
            if (operation->arg == ArgKind::Toggle && !Carries<Toggle>(action.objectArg))
                Fail(here + "/objectArg",
                     fmt::format("{} takes a toggle: name an object with a Toggle", action.call));
        }
    }

    template <class T>
    static bool Carries(const GameObject* object)
    {
        // A null object counts as not carrying the component, so an action that leaves out
        // "objectArg" gets the same message as one that names the wrong object.
        return object != nullptr && object->GetComponent<T>() != nullptr;
    }

    // The first component of this type in the live scene, as the engine finds controllers.
    Component* SceneController(std::string_view type) const
    {
        // Components under "templates" are passed over, so a call is refused if its class exists
        // only there. With several of one type, the first in file order answers.
        for (const Pending& pending : pending_)
            if (!pending.inTemplates && pending.component->Type() == type) return pending.component;
        return nullptr;
    }

    // A copy, as the name may be a temporary view, while the factory below is held by reference
    // and must outlive the load.
    std::string file_;
    const ComponentFactory& factory_;
    GameObject* root_ = nullptr;
    GameObject* templates_ = nullptr;
    std::vector<Pending> pending_;
    std::vector<std::pair<AudioSource*, std::string>> audioBindings_;
    static constexpr int kMaxDepth = 100;
    int depth_ = 0;  // objects above the one being built
};

// --- ObjectFields -------------------------------------------------------------

const json* ObjectFields::Claim(std::string_view name)
{
    const auto found = object_.find(name);
    if (found == object_.end()) return nullptr;
    // Keeps the address of the value inside the document, which serves as the key's identity in
    // RejectUnclaimed.
    claimed_.push_back(&*found);
    return &*found;
}

void ObjectFields::RejectUnclaimed(std::string_view skip) const
{
    // Compares addresses, not contents, since two keys may hold equal values. The reader's objects
    // are sorted by key, so of several unknown keys the alphabetically first is reported.
    for (const auto& [key, value] : object_.items())
        if (key != skip && std::find(claimed_.begin(), claimed_.end(), &value) == claimed_.end())
            loader_.Fail(site_.Member(key).pointer(), fmt::format("{} has no field {}", owner_, Quoted(key)));
}

void ObjectFields::Int(std::string_view name, int32_t& value)
{
    if (const json* found = Claim(name)) loader_.ReadInt(*found, site_.Member(name), value);
}
void ObjectFields::Float(std::string_view name, float& value)
{
    if (const json* found = Claim(name)) loader_.ReadFloat(*found, site_.Member(name), value);
}
void ObjectFields::Bool(std::string_view name, bool& value)
{
    if (const json* found = Claim(name)) loader_.ReadBool(*found, site_.Member(name), value);
}
void ObjectFields::Text(std::string_view name, std::string& value)
{
    if (const json* found = Claim(name)) loader_.ReadText(*found, site_.Member(name), value);
}
void ObjectFields::Sprite(std::string_view name, Picture& value)
{
    if (const json* found = Claim(name)) loader_.ReadPicture(*found, site_.Member(name), value);
}
void ObjectFields::Object(std::string_view name, GameObject*& value)
{
    if (const json* found = Claim(name)) loader_.ReadObject(*found, site_.Member(name), value);
}
void ObjectFields::Reference(std::string_view name, ReferenceSlot& slot)
{
    if (const json* found = Claim(name)) loader_.ReadReference(*found, site_.Member(name), slot, owner_);
}
void ObjectFields::List(std::string_view name, ListSlot& list)
{
    if (const json* found = Claim(name)) loader_.ReadList(*found, site_.Member(name), list, owner_);
}
void ObjectFields::Record(std::string_view name, RecordSlot& record)
{
    if (const json* found = Claim(name)) loader_.ReadRecord(*found, site_.Member(name), record, owner_);
}

// --- EntryField ---------------------------------------------------------------

void EntryField::Int(std::string_view, int32_t& value)
{
    loader_.ReadInt(value_, site_, value);
}
void EntryField::Float(std::string_view, float& value)
{
    loader_.ReadFloat(value_, site_, value);
}
void EntryField::Bool(std::string_view, bool& value)
{
    loader_.ReadBool(value_, site_, value);
}
void EntryField::Text(std::string_view, std::string& value)
{
    loader_.ReadText(value_, site_, value);
}
void EntryField::Sprite(std::string_view, Picture& value)
{
    loader_.ReadPicture(value_, site_, value);
}
void EntryField::Object(std::string_view, GameObject*& value)
{
    loader_.ReadObject(value_, site_, value);
}
void EntryField::Reference(std::string_view, ReferenceSlot& slot)
{
    loader_.ReadReference(value_, site_, slot, owner_);
}
void EntryField::List(std::string_view, ListSlot& list)
{
    loader_.ReadList(value_, site_, list, owner_);
}
void EntryField::Record(std::string_view, RecordSlot& record)
{
    loader_.ReadRecord(value_, site_, record, owner_);
}

// --- parsing --------------------------------------------------------------------

// Builds the document as the reader's own DOM parser does, and refuses a key
// written twice in one object (which JSON readers otherwise settle silently)
// with its place. One lookup a key and no callback per token: the scene is
// most of what a start reads.
class SceneDocument {
public:
    explicit SceneDocument(std::string_view file) : file_(file) {}

    // Complete only after sax_parse has returned; it is handed out as a reference so that Parse
    // can move the tree out without copying it.
    json& root() { return root_; }

    bool null()
    {
        Add(nullptr);
        return true;
    }
    bool boolean(bool value)
    {
        Add(value);
        return true;
    }
    bool number_integer(json::number_integer_t value)
    {
        Add(value);
        return true;
    }
    bool number_unsigned(json::number_unsigned_t value)
    {
        Add(value);
        return true;
    }
    bool number_float(json::number_float_t value, const std::string&)
    {
        Add(value);
        return true;
    }
    // The reader passes its own buffer and lets the handler take it, so the text is moved into the
    // document without a copy.
    bool string(std::string& value)
    {
        Add(std::move(value));
        return true;
    }
    bool binary(json::binary_t& value)
    {
        Add(json::binary(std::move(value)));
        return true;
    }
    bool start_object(std::size_t)
    {
        // The new container is placed in its parent first and then filled where it lies. The
        // pointer stays valid because a parent list grows only after the inner container is
        // closed, and members of an object do not move when others are added.
        open_.push_back({Add(json::value_t::object), nullptr});
        return true;
    }
    bool key(std::string& name)
    {
        Open& object = open_.back();
        // Adds the member with null as a placeholder for Add to overwrite. If the key is already
        // there, emplace changes nothing and reports it through added.
        const auto [member, added] = object.value->emplace(std::move(name), nullptr);
        // Points at the key stored in the document, since name may have been moved from by now. It
        // is set before the test below because Pointer() needs it for the last step of the
        // message.
        object.key = &member.key();
        if (!added)
            throw SceneError(
                fmt::format("{}: {}: {} is written twice", file_, Pointer(), Quoted(*object.key)));
        // The value that follows goes here. A nested object moves member_ to its own members, but
        // after it closes the next event in the outer object is a key or the end, so the old
        // pointer is not used again.
        member_ = &member.value();
        return true;
    }
    bool end_object()
    {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        open_.push_back({Add(json::value_t::array), nullptr});
        return true;
    }
    bool end_array()
    {
        open_.pop_back();
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        // A template keeps the exact exception type the reader passes in, which decides the catch
        // clause in Parse. Taken as a common base class, the exception would be sliced by the
        // throw and match neither.
        throw error;
    }

private:
    // An object or a list being read, and in an object the key being read.
    struct Open {
        json* value;
        const std::string* key;
    };

    // Places a value where the reader is: the root, the end of a list, or
    // the member whose key came last.
    template <class Value>
    json* Add(Value&& value)
    {
        if (open_.empty()) {
            // Parentheses matter here: with braces, json may read the value as a list of one
            // entry.
            root_ = json(std::forward<Value>(value));
            return &root_;
        }
        json& container = *open_.back().value;
        if (container.is_array()) {
            container.emplace_back(std::forward<Value>(value));
            return &container.back();
        }
        *member_ = json(std::forward<Value>(value));
        return member_;
    }

    std::string Pointer() const
    {
        // Called when a key repeats. Each open list holds at least the entry being read, so size()
        // - 1 is that entry's index and cannot underflow: a second "name" in the second object
        // gives "/objects/1/name".
        std::string pointer;
        for (const Open& open : open_)
            pointer += open.value->is_array() ? fmt::format("/{}", open.value->size() - 1)
                                              : "/" + PointerToken(*open.key);
        return pointer;
    }

    std::string file_;
    json root_;
    std::vector<Open> open_;
    json* member_ = nullptr;
};

// A reason at most this long: the reader quotes the token it stopped at,
// which may be the rest of the file.
constexpr size_t kMaxReason = 160;

// Cuts long text to at most 160 bytes and adds three dots. If the cut would fall inside a UTF-8
// letter it moves back to the letter's start, as in Describe.
std::string ShortReason(std::string_view reason)
{
    if (reason.size() <= kMaxReason) return std::string(reason);
    size_t cut = kMaxReason;
    while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 letters
    return std::string(reason.substr(0, cut)) + "...";
}

json Parse(std::string_view text, std::string_view file)
{
    try {
        SceneDocument document(file);
        // The last two arguments refuse text after the end of the document and allow comments in
        // it. The result is not looked at, since parse_error throws instead of returning false.
        json::sax_parse(text.begin(), text.end(), &document, json::input_format_t::json, true, true);
        return std::move(document.root());
    } catch (const json::parse_error& error) {
        // The reader's text reads "[json.exception.parse_error.101] parse error
        // at line 3, column 7: syntax error while ..."; keep its place and reason.
        // (No std::regex: its matcher recurses once per letter of a long reason.)
        const std::string_view what = error.what();
        // Each search starts where the last one ended, so the colon found is the one after the
        // column. A failed search gives npos, and searching from npos fails again, so testing all
        // three at the end is enough.
        const size_t place = what.find("at line ");
        const size_t comma = what.find(", column ", place);
        const size_t colon = what.find(": ", comma);
        if (place != std::string_view::npos && comma != std::string_view::npos &&
            colon != std::string_view::npos) {
            // 8 and 9 are the lengths of "at line " and ", column ". The sample text above gives
            // line "3" and column "7", and the reason starts two characters past the colon.
            const std::string_view line = what.substr(place + 8, comma - place - 8);
            const std::string_view column = what.substr(comma + 9, colon - comma - 9);
            throw SceneError(fmt::format("{}: line {}, column {}: {}", file, line, column,
                                         ShortReason(what.substr(colon + 2))));
        }
        // Used when the reader's text does not have the expected shape: the byte position comes
        // from the exception itself, and its text is shown as it is.
        throw SceneError(fmt::format("{}: byte {}: {}", file, error.byte, ShortReason(what)));
    } catch (const json::out_of_range& error) {
        // A number beyond a double, as "1e999": "[json.exception.out_of_range.406] number overflow ..."
        const std::string_view what = error.what();
        // Drops the bracketed identifier in front of the reason, or keeps the whole text if there
        // is none. No line or column is given.
        const size_t reason = what.find("] ");
        throw SceneError(fmt::format(
            "{}: {}", file, ShortReason(reason == std::string_view::npos ? what : what.substr(reason + 2))));
    }
}

}  // namespace

// The name appears in messages only. The document is held here in a local because the Loader keeps
// pointers into it until all passes are done; the finished scene no longer needs it.
Scene LoadSceneText(std::string_view text, std::string_view name, const ComponentFactory& factory)
{
    const json document = Parse(text, name);
    return Loader(name, factory).Load(document);
}

Scene LoadSceneFile(const std::filesystem::path& file, const ComponentFactory& factory)
{
    const std::string name = file.string();
    // Opened in binary mode so that the bytes reach the parser unchanged, without any translation
    // of line ends.
    std::FILE* const stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) throw SceneError(fmt::format("{}: {}", name, std::strerror(errno)));
    std::string text;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, read);
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart; otherwise a half-read file would go on to the parser and be reported as bad JSON.
    const bool failed = std::ferror(stream) != 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    std::fclose(stream);
    if (failed) throw SceneError(fmt::format("{}: {}", name, std::strerror(error)));
    return LoadSceneText(text, name, factory);
}

}  // namespace encore
