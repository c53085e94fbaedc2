/*
 * Keeps the class descriptions that other code looks up by name or by C++ type. The name map owns
 * the entries and the type map points at the same ones, so both have to change together. Copying
 * fields and labelling handles walk a class's field list and work through its type-erased access,
 * without knowing the concrete class. Component-reference targets may stay blank during
 * registration and are filled in by a later pass.
 */
#include "engine/core/registry.h"

namespace zd {

const char* field_kind_name(FieldKind k) {
    switch (k) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::String: return "string";
        case FieldKind::Vec2: return "vector2";
        case FieldKind::Vec3: return "vector3";
        case FieldKind::Vec4: return "vector4";
        case FieldKind::Quat: return "rotation";
        case FieldKind::Colour: return "colour";
        case FieldKind::ObjectRef: return "object";
        case FieldKind::ComponentRef: return "component";
        case FieldKind::Asset: return "asset";
        case FieldKind::Enum: return "enum";
        case FieldKind::Binding: return "binding";
    }
    return "?";
}

namespace {
// Names are short: a plain loop beats a call into the library's memcmp, and
// delayed calls and messages look operations up by name every time.
bool same_name(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
}  // namespace

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// The first match wins, and the builder appends operations without replacing: of two with one
// name, the one registered first is found.
const OperationInfo* ClassInfo::operation(std::string_view n) const {
    for (auto& o : operations)
        if (same_name(o.name, n)) return &o;
    return nullptr;
}

const SequenceInfo* ClassInfo::sequence(std::string_view n) const {
    for (auto& s : sequences)
        if (s.name == n) return &s;
    return nullptr;
}

// One flat loop covers the whole ancestry, because inherit also copies the base's own list of
// bases.
bool ClassInfo::is_a(std::string_view class_name) const {
    if (name == class_name) return true;
    for (auto& b : bases)
        if (b == class_name) return true;
    return false;
}

Registry& Registry::global() {
    static Registry r;
    return r;
}

ClassInfo& Registry::make_entry(std::string name, std::type_index type) {
    // Registering a name again refills its entry in place: live components
    // keep pointing at their class information.
    auto it = by_name_.find(name);
    if (it != by_name_.end()) {
        ClassInfo& old = *it->second;
        // When the name moves to another C++ type, a lookup by the old type must no longer reach
        // this entry.
        if (old.type != type) by_type_.erase(old.type);
        // Has to come before the reset below, which would destroy the operations; moving a deque
        // hands its elements over without relocating them.
        if (!old.operations.empty()) retired_operations_.push_back(std::move(old.operations));
        // The builder appends operations and sequences, so leftovers would appear twice.
        old = ClassInfo{};
        old.name = name;
        old.type = type;
        by_type_[type] = &old;
        return old;
    }
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    info->type = type;
    // Taken before info is moved from; the heap object itself stays put.
    ClassInfo& ref = *info;
    by_name_[name] = std::move(info);
    by_type_[type] = &ref;
    return ref;
}

const ClassInfo* Registry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> Registry::all() const {
    std::vector<const ClassInfo*> out;
    for (auto& [n, i] : by_name_) out.push_back(i.get());
    return out;
}

// A field's target is looked up while its class registers, so a reference to a class registered
// later is left empty. Run this after the registrations; a target still not found stays empty and
// can be filled by another run.
void Registry::resolve_targets() {
    for (auto& [n, info] : by_name_)
        for (auto& f : info->fields)
            if (f.kind == FieldKind::ComponentRef && f.target.empty())
                if (const ClassInfo* t = find(f.target_type)) f.target = t->name;
}

// dst must be of src's class, since the member casts are unchecked.
void Registry::copy_fields(Component& dst, const Component& src) {
    const ClassInfo* info = src.class_info();
    if (!info) return;
    for (auto& f : info->fields) f.access->copy(dst, src);
}

void Registry::label_handles(Component& c) {
    const ClassInfo* info = c.class_info();
    if (!info) return;
    for (auto& f : info->fields) {
        if (f.kind != FieldKind::ObjectRef && f.kind != FieldKind::ComponentRef && f.kind != FieldKind::Binding)
            continue;
        void* m = f.access->member(c);
        // A scalar field counts as one element; for a vector, just the elements present now are
        // labelled.
        std::size_t n = f.access->size(m);
        for (std::size_t i = 0; i < n; ++i) {
            void* e = f.access->element(m, i);
            // The void pointer must first be cast to its exact type, so that the step to the base
            // adjusts the address correctly. For component references only the field's own access
            // knows that type.
            HandleBase* h = f.kind == FieldKind::ObjectRef ? static_cast<ObjectRef*>(e)
                            : f.kind == FieldKind::Binding ? &static_cast<Binding*>(e)->target
                                                           : static_cast<HandleBase*>(f.access->comp_ref(e));
            if (h) h->set_label({&info->name, &f.name});
        }
    }
}

std::string registered_name_of(std::type_index t) {
    const ClassInfo* i = Registry::global().find(t);
    return i ? i->name : std::string();
}

}  // namespace zd
