#pragma once
// Weak handles to objects and components. A handle reads empty once its target
// is destroyed (at the end of the frame that destroyed it). Acting through an
// empty handle does nothing and logs one warning naming the owner and field.
#include <memory>
#include <string>

namespace zd {

class Object;
class Component;

// Shared by a live object or component and every handle to it.
struct LifeToken {
    bool alive = true;
};
using Life = std::shared_ptr<LifeToken>;

// Who holds a handle, for the warning when it is used empty. Points at strings
// owned by the class registry, which lives for the whole run.
struct HandleLabel {
    const std::string* owner = nullptr;
    const std::string* field = nullptr;
};

class HandleBase {
public:
    HandleBase() = default;
    HandleBase(const HandleBase&) = default;
    // The label names where a handle lives, not what it points at: a new value
    // keeps it (and may warn again when it turns out empty).
    HandleBase& operator=(const HandleBase& o) {
        life_ = o.life_;
        if (!label_.owner) label_ = o.label_;
        warned_ = false;
        return *this;
    }

    bool empty() const { return !life_ || !life_->alive; }
    explicit operator bool() const { return !empty(); }
    void set_label(HandleLabel label) { label_ = label; }
    void reset() {
        life_.reset();
        warned_ = false;
    }

protected:
    void warn_empty() const;  // once per handle
    Life life_;
    HandleLabel label_;
    mutable bool warned_ = false;
};

class ObjectRef : public HandleBase {
public:
    ObjectRef() = default;
    ObjectRef(Object* obj);  // NOLINT: implicit on purpose

    // The object, or nullptr (with one warning) when empty.
    Object* get() const;
    // The object, or nullptr; never warns.
    Object* try_get() const { return empty() ? nullptr : ptr_; }
    Object* operator->() const { return get(); }

    // Null-safe actions used all over the game's logic.
    void set_active(bool on) const;
    bool active_self() const;
    bool active_in_hierarchy() const;

    bool operator==(const ObjectRef& o) const { return try_get() == o.try_get(); }
    bool operator==(const Object* o) const { return try_get() == o; }

private:
    Object* ptr_ = nullptr;
};

class ComponentRefBase : public HandleBase {
public:
    ComponentRefBase() = default;
    explicit ComponentRefBase(Component* c) { assign(c); }
    void assign(Component* c);
    Component* get_base() const;
    Component* try_get_base() const { return empty() ? nullptr : ptr_; }

protected:
    Component* ptr_ = nullptr;
};

template <class T>
class CompRef : public ComponentRefBase {
public:
    using Target = T;
    CompRef() = default;
    CompRef(T* c) { set(c); }  // NOLINT: implicit on purpose
    void set(T* c);
    T* get() const;
    T* try_get() const;
    T* operator->() const { return get(); }
    bool operator==(const T* o) const { return try_get() == o; }
};

}  // namespace zd
