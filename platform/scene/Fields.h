#pragma once

// The field registry. Every component declares its fields once, by name, in
// a `Reflect(FieldVisitor&)` method; the scene loader writes them, the
// headless driver reads them and spawning remaps their references, all
// through the same declaration.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace encore {

class Component;
class GameObject;

// A picture referred to by name; the front-end resolves the name to art.
struct Picture {
    std::string name;
    friend bool operator==(const Picture&, const Picture&) = default;
};

// A typed reference to a component (label, image, controller...).
class ReferenceSlot {
public:
    virtual ~ReferenceSlot() = default;
    virtual Component* Get() const = 0;
    // False when the component is not of the slot's type.
    virtual bool Set(Component* component) = 0;
    // The first component of the slot's type on the object, or null.
    virtual Component* FindOn(const GameObject& object) const = 0;
    virtual std::string_view TypeName() const = 0;
};

class FieldVisitor;

class ListSlot {
public:
    virtual ~ListSlot() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t size) = 0;
    virtual void Element(size_t index, std::string_view name, FieldVisitor& visitor) = 0;
};

class RecordSlot {
public:
    virtual ~RecordSlot() = default;
    virtual void Reflect(FieldVisitor& visitor) = 0;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Int(std::string_view name, int32_t& value) = 0;
    virtual void Float(std::string_view name, float& value) = 0;
    virtual void Bool(std::string_view name, bool& value) = 0;
    virtual void Text(std::string_view name, std::string& value) = 0;
    virtual void Sprite(std::string_view name, Picture& value) = 0;
    virtual void Object(std::string_view name, GameObject*& value) = 0;
    virtual void Reference(std::string_view name, ReferenceSlot& slot) = 0;
    virtual void List(std::string_view name, ListSlot& list) = 0;
    virtual void Record(std::string_view name, RecordSlot& record) = 0;
};

// --- Visit: one overload per field kind -------------------------------------

template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v)
{
    t.Reflect(v);
};

inline void Visit(FieldVisitor& v, std::string_view name, int32_t& value)
{
    v.Int(name, value);
}
inline void Visit(FieldVisitor& v, std::string_view name, float& value)
{
    v.Float(name, value);
}
inline void Visit(FieldVisitor& v, std::string_view name, bool& value)
{
    v.Bool(name, value);
}
inline void Visit(FieldVisitor& v, std::string_view name, std::string& value)
{
    v.Text(name, value);
}
inline void Visit(FieldVisitor& v, std::string_view name, Picture& value)
{
    v.Sprite(name, value);
}
inline void Visit(FieldVisitor& v, std::string_view name, GameObject*& value)
{
    v.Object(name, value);
}

template <class T>
requires std::derived_from<T, Component>
class TypedReference final : public ReferenceSlot {
public:
    explicit TypedReference(T*& target) : target_(target) {}
    Component* Get() const override { return target_; }
    bool Set(Component* component) override
    {
        if (component == nullptr) {
            target_ = nullptr;
            return true;
        }
        T* const typed = dynamic_cast<T*>(component);
        if (typed == nullptr) return false;
        target_ = typed;
        return true;
    }
    Component* FindOn(const GameObject& object) const override;
    std::string_view TypeName() const override { return T::kType; }

private:
    T*& target_;
};

template <class T>
requires std::derived_from<T, Component>
void Visit(FieldVisitor& v, std::string_view name, T*& value)
{
    TypedReference<T> slot(value);
    v.Reference(name, slot);
}

// A reference to a component of the class named `type`, held as a base
// class (`Face`) that it shares with others: for a controller that must not
// know the class itself, because the class sits in a folder above its own.
// The scene sees the same field as a reference of that class.
template <class Face>
requires std::derived_from<Face, Component>
class NamedReference final : public ReferenceSlot {
public:
    NamedReference(Face*& target, std::string_view type) : target_(target), type_(type) {}
    Component* Get() const override { return target_; }
    bool Set(Component* component) override
    {
        if (component == nullptr) {
            target_ = nullptr;
            return true;
        }
        Face* const face = Accept(component);
        if (face == nullptr) return false;
        target_ = face;
        return true;
    }
    Component* FindOn(const GameObject& object) const override;
    std::string_view TypeName() const override { return type_; }

private:
    // The component as the face, when it is of the named class.
    Face* Accept(Component* component) const;

    Face*& target_;
    std::string_view type_;
};

template <class Face>
requires std::derived_from<Face, Component>
void Visit(FieldVisitor& v, std::string_view name, Face*& value, std::string_view type)
{
    NamedReference<Face> slot(value, type);
    v.Reference(name, slot);
}

template <Reflectable T>
class RecordOf final : public RecordSlot {
public:
    explicit RecordOf(T& record) : record_(record) {}
    void Reflect(FieldVisitor& visitor) override { record_.Reflect(visitor); }

private:
    T& record_;
};

template <Reflectable T>
void Visit(FieldVisitor& v, std::string_view name, T& value)
{
    RecordOf<T> slot(value);
    v.Record(name, slot);
}

template <class T>
class VectorSlot final : public ListSlot {
public:
    explicit VectorSlot(std::vector<T>& items) : items_(items) {}
    size_t Size() const override { return items_.size(); }
    void Resize(size_t size) override { items_.resize(size); }
    void Element(size_t index, std::string_view name, FieldVisitor& visitor) override
    {
        Visit(visitor, name, items_[index]);
    }

private:
    std::vector<T>& items_;
};

template <class T>
void Visit(FieldVisitor& v, std::string_view name, std::vector<T>& value)
{
    VectorSlot<T> slot(value);
    v.List(name, slot);
}

}  // namespace encore
