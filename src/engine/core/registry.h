#pragma once
// Class registration: each component class registers once with its fields in
// declaration order under their scene names, its named operations and its
// named sequences. Scene loading, button bindings, delayed calls, messages,
// the validator and the event stream all look things up here.
//
//   static void describe(ClassBuilder<Main_Menu>& c) {
//       c.field("Loading", &Main_Menu::Loading)
//        .op("Play_Button", &Main_Menu::Play_Button)
//        .sequence("Cure", &Stag::Cure);
//   }
//   registry.add<Main_Menu>("Main_Menu");   // calls describe
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/arg.h"
#include "engine/core/asset.h"
#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/watched.h"

namespace zd {

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Colour, ObjectRef, ComponentRef, Asset, Enum, Binding };
const char* field_kind_name(FieldKind k);

// Type-erased access to one member. For arrays, element(i) addresses an element
// of the std::vector; for scalars element(0) is the member itself.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual void* member(Component& c) const = 0;
    virtual std::size_t size(void* member) const = 0;
    virtual void resize(void* member, std::size_t n) const = 0;
    virtual void* element(void* member, std::size_t i) const = 0;
    virtual void copy(Component& dst, const Component& src) const = 0;
    // ComponentRef fields
    virtual bool accepts(const Component*) const { return false; }
    virtual ComponentRefBase* comp_ref(void*) const { return nullptr; }
    // Asset fields
    virtual bool set_asset(void*, const std::shared_ptr<Asset>&) const { return false; }
    virtual std::shared_ptr<Asset> get_asset(void*) const { return nullptr; }
    // Called by whoever wrote the field in place (loaders, the animator).
    virtual void written() const {}
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool is_array = false;
    std::string target;  // component class (ComponentRef) or asset kind (Asset)
    std::type_index target_type = typeid(void);  // ComponentRef: the referenced class
    std::vector<std::string> enum_names;
    std::shared_ptr<FieldAccess> access;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
    // It starts a task: a control's click bound to it takes effect once until
    // the control is shown again (a quick second tap would run the task twice).
    bool press_once = false;
};

struct SequenceInfo {
    std::string name;
    std::function<Sequence(Component&)> make;
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;  // empty for abstract classes
    std::vector<FieldInfo> fields;
    // A deque: pending delayed calls point at their operation, so adding one
    // must not move the others.
    std::deque<OperationInfo> operations;
    std::vector<SequenceInfo> sequences;
    std::vector<std::string> bases;  // registered base classes, nearest first
    bool self_traced = false;        // its operations write their own trace events
    std::uint8_t frame_hooks = kAllFrameHooks;  // per-frame hooks the class overrides

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
    const SequenceInfo* sequence(std::string_view n) const;
    bool is_a(std::string_view class_name) const;
};

// What a member type is, as a field.
template <class T, class = void>
struct FieldTraits;

#define ZD_SCALAR_FIELD(T, K) \
    template <>               \
    struct FieldTraits<T> {   \
        static constexpr FieldKind kind = FieldKind::K; \
        static std::string target() { return {}; } \
    };
ZD_SCALAR_FIELD(bool, Bool)
ZD_SCALAR_FIELD(std::int32_t, Int)
ZD_SCALAR_FIELD(float, Float)
ZD_SCALAR_FIELD(std::string, String)
ZD_SCALAR_FIELD(vec2, Vec2)
ZD_SCALAR_FIELD(vec3, Vec3)
ZD_SCALAR_FIELD(vec4, Vec4)
ZD_SCALAR_FIELD(quat, Quat)
ZD_SCALAR_FIELD(Colour, Colour)
ZD_SCALAR_FIELD(ObjectRef, ObjectRef)
ZD_SCALAR_FIELD(Binding, Binding)
#undef ZD_SCALAR_FIELD

// A watched field is its value to loaders and the animator (see watched.h).
template <class T>
struct FieldTraits<Watched<T>> : FieldTraits<T> {
    static_assert(sizeof(Watched<T>) == sizeof(T) && std::is_standard_layout_v<Watched<T>>);
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    // Loaders write enum fields as int.
    static_assert(sizeof(T) == sizeof(int), "enum fields need int as their underlying type");
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::string target() { return {}; }
};

std::string registered_name_of(std::type_index t);

template <class T>
struct FieldTraits<CompRef<T>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static std::string target() { return registered_name_of(typeid(T)); }
    static std::type_index type() { return typeid(T); }
};

template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static std::string target() { return T::kKind; }
};

template <class T>
struct IsVector : std::false_type {
    using Elem = T;  // a scalar field is its own element
};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Elem = T;
};

namespace detail {

template <class Elem>
struct ElemOps {
    static bool accepts(const Component*) { return false; }
    static ComponentRefBase* comp_ref(void*) { return nullptr; }
    static bool set_asset(void*, const std::shared_ptr<Asset>&) { return false; }
    static std::shared_ptr<Asset> get_asset(void*) { return nullptr; }
};
template <class T>
struct ElemOps<CompRef<T>> {
    static bool accepts(const Component* c) { return component_cast<const T>(c) != nullptr; }
    static ComponentRefBase* comp_ref(void* e) { return static_cast<CompRef<T>*>(e); }
    static bool set_asset(void*, const std::shared_ptr<Asset>&) { return false; }
    static std::shared_ptr<Asset> get_asset(void*) { return nullptr; }
};
template <class T>
struct ElemOps<std::shared_ptr<T>> {
    static bool accepts(const Component*) { return false; }
    static ComponentRefBase* comp_ref(void*) { return nullptr; }
    static bool set_asset(void* e, const std::shared_ptr<Asset>& a) {
        auto typed = std::dynamic_pointer_cast<T>(a);
        if (a && !typed) return false;
        *static_cast<std::shared_ptr<T>*>(e) = typed;
        return true;
    }
    static std::shared_ptr<Asset> get_asset(void* e) { return *static_cast<std::shared_ptr<T>*>(e); }
};

template <class C, class M, class Owner>
class MemberAccess final : public FieldAccess {
public:
    explicit MemberAccess(M Owner::*m) : m_(m) {}
    void* member(Component& c) const override { return &(static_cast<C&>(c).*m_); }
    void copy(Component& dst, const Component& src) const override {
        static_cast<C&>(dst).*m_ = static_cast<const C&>(src).*m_;
    }
    std::size_t size(void* mem) const override {
        if constexpr (IsVector<M>::value) return static_cast<M*>(mem)->size();
        return 1;
    }
    void resize(void* mem, std::size_t n) const override {
        if constexpr (IsVector<M>::value) static_cast<M*>(mem)->resize(n);
    }
    void* element(void* mem, std::size_t i) const override {
        if constexpr (IsVector<M>::value)
            return &(*static_cast<M*>(mem))[i];
        else
            return mem;
    }
    using Elem = typename IsVector<M>::Elem;
    bool accepts(const Component* c) const override { return ElemOps<ElemType>::accepts(c); }
    ComponentRefBase* comp_ref(void* e) const override { return ElemOps<ElemType>::comp_ref(e); }
    bool set_asset(void* e, const std::shared_ptr<Asset>& a) const override {
        return ElemOps<ElemType>::set_asset(e, a);
    }
    std::shared_ptr<Asset> get_asset(void* e) const override { return ElemOps<ElemType>::get_asset(e); }
    void written() const override {
        if constexpr (IsWatched<M>::value) ++watched_writes();
    }

private:
    template <class X>
    struct IsWatched : std::false_type {};
    template <class X>
    struct IsWatched<Watched<X>> : std::true_type {};
    template <class X>
    struct ElemOf {
        using type = X;
    };
    template <class X>
    struct ElemOf<std::vector<X>> {
        using type = X;
    };
    using ElemType = typename ElemOf<M>::type;
    M Owner::*m_;
};

template <class A>
constexpr ArgKind arg_kind() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_same_v<D, Object*>) return ArgKind::Object;
    else static_assert(sizeof(A) == 0, "unsupported operation argument");
}

// Converts an Arg to the parameter type; absent or mismatched values give the default.
template <class A>
std::decay_t<A> arg_as(const Arg& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, std::string_view>) {
        if (auto* s = std::get_if<std::string>(&a)) return *s;
        return {};
    } else {
        if (auto* v = std::get_if<D>(&a)) return *v;
        if constexpr (std::is_arithmetic_v<D>) {
            if (auto* i = std::get_if<int>(&a)) return static_cast<D>(*i);
            if (auto* f = std::get_if<float>(&a)) return static_cast<D>(*f);
            if (auto* b = std::get_if<bool>(&a)) return static_cast<D>(*b);
        }
        return D{};
    }
}

}  // namespace detail

template <class C>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class M, class Owner>
    ClassBuilder& field(std::string name, M Owner::*member) {
        static_assert(std::is_base_of_v<Owner, C>);
        using Elem = typename detail::MemberAccess<C, M, Owner>::Elem;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldTraits<Elem>::kind;
        f.is_array = IsVector<M>::value;
        f.target = FieldTraits<Elem>::target();
        f.access = std::make_shared<detail::MemberAccess<C, M, Owner>>(member);
        if constexpr (FieldTraits<Elem>::kind == FieldKind::ComponentRef) f.target_type = FieldTraits<Elem>::type();
        add_field(std::move(f));
        return *this;
    }

    template <class M, class Owner>
    ClassBuilder& enum_field(std::string name, M Owner::*member, std::vector<std::string> names) {
        field(std::move(name), member);
        info_.fields.back().enum_names = std::move(names);
        return *this;
    }

    template <class Owner>
    ClassBuilder& op(std::string name, void (Owner::*fn)()) {
        info_.operations.push_back({std::move(name), ArgKind::None,
                                    [fn](Component& c, const Arg&) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }

    template <class Owner, class A>
    ClassBuilder& op(std::string name, void (Owner::*fn)(A)) {
        info_.operations.push_back({std::move(name), detail::arg_kind<A>(), [fn](Component& c, const Arg& a) {
                                        (static_cast<C&>(c).*fn)(detail::arg_as<A>(a));
                                    }});
        return *this;
    }

    // Free functions: for operations whose method returns a value the binding drops.
    ClassBuilder& op(std::string name, void (*fn)(C&)) {
        info_.operations.push_back(
            {std::move(name), ArgKind::None, [fn](Component& c, const Arg&) { fn(static_cast<C&>(c)); }});
        return *this;
    }

    template <class A>
    ClassBuilder& op(std::string name, void (*fn)(C&, A)) {
        info_.operations.push_back({std::move(name), detail::arg_kind<A>(), [fn](Component& c, const Arg& a) {
                                        fn(static_cast<C&>(c), detail::arg_as<A>(a));
                                    }});
        return *this;
    }

    // The operation registered last starts a task (OperationInfo::press_once).
    ClassBuilder& press_once() {
        info_.operations.back().press_once = true;
        return *this;
    }

    template <class Owner>
    ClassBuilder& sequence(std::string name, Sequence (Owner::*fn)()) {
        info_.sequences.push_back({std::move(name), [fn](Component& c) { return (static_cast<C&>(c).*fn)(); }});
        return *this;
    }

    // The class writes a trace event in each operation itself (so that calls
    // from code are traced too); calls through the registry then add none.
    ClassBuilder& self_traced() {
        info_.self_traced = true;
        return *this;
    }

    // Takes over the fields, operations and sequences of a registered base.
    ClassBuilder& inherit(std::string_view base_name);

    ClassInfo& info() { return info_; }

private:
    void add_field(FieldInfo f);
    ClassInfo& info_;
};

class Registry {
public:
    static Registry& global();

    // Registers C under name (replacing an earlier registration of that name)
    // and calls C::describe(builder) when C has one.
    template <class C>
    ClassBuilder<C> add(std::string name) {
        ClassInfo& info = make_entry(std::move(name), typeid(C));
        info.frame_hooks = frame_hooks_of<C>();
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
            info.make = [] { return std::unique_ptr<Component>(new C()); };
        ClassBuilder<C> b(info);
        if constexpr (requires(ClassBuilder<C>& x) { C::describe(x); }) C::describe(b);
        return b;
    }

    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    std::vector<const ClassInfo*> all() const;  // by name
    // Fills in component-reference targets of classes registered before their target.
    void resolve_targets();

    // Every field of src's class copied onto dst (same class).
    static void copy_fields(Component& dst, const Component& src);
    // Names the component and field in every handle field of c, for the
    // warning when one is used empty.
    static void label_handles(Component& c);

private:
    ClassInfo& make_entry(std::string name, std::type_index type);
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> by_name_;
    std::unordered_map<std::type_index, ClassInfo*> by_type_;
    // Operations of entries registered again: delayed calls scheduled before
    // still point at them.
    std::vector<std::deque<OperationInfo>> retired_operations_;
};

template <class C>
ClassBuilder<C>& ClassBuilder<C>::inherit(std::string_view base_name) {
    if (const ClassInfo* base = Registry::global().find(base_name)) {
        for (auto& f : base->fields) add_field(f);
        for (auto& o : base->operations) info_.operations.push_back(o);
        for (auto& s : base->sequences) info_.sequences.push_back(s);
        info_.bases.push_back(base->name);
        for (auto& b : base->bases) info_.bases.push_back(b);
    }
    return *this;
}

template <class C>
void ClassBuilder<C>::add_field(FieldInfo f) {
    for (auto& existing : info_.fields)
        if (existing.name == f.name) {
            existing = std::move(f);
            return;
        }
    info_.fields.push_back(std::move(f));
}

}  // namespace zd
