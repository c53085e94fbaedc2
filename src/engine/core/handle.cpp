/*
 * Resolves weak handles into raw pointers: the shared life token is tested first, so a destroyed
 * target gives null and one logged warning. Questions about active state go through try_get
 * instead, and answer false in silence.
 */
#include "engine/core/handle.h"

#include "engine/core/object.h"
#include "engine/trace/log.h"

namespace zd {

void HandleBase::warn_empty() const {
    if (warned_) return;
    warned_ = true;
    std::string who = label_.owner ? *label_.owner : std::string("?");
    std::string what = label_.field ? *label_.field : std::string("?");
    log_warning(who + "." + what + " is empty (missing or destroyed); the action is skipped");
}

ObjectRef::ObjectRef(Object* obj) {
    if (obj) {
        ptr_ = obj;
        life_ = obj->life();
    }
}

Object* ObjectRef::get() const {
    if (empty()) {
        warn_empty();
        return nullptr;
    }
    return ptr_;
}

void ObjectRef::set_active(bool on) const {
    if (Object* o = get()) o->set_active(on);
}

bool ObjectRef::active_self() const {
    Object* o = try_get();
    return o && o->active_self();
}

bool ObjectRef::active_in_hierarchy() const {
    Object* o = try_get();
    return o && o->active_in_hierarchy();
}

// Null drops the token, which alone makes the handle read empty. Clearing warned_ lets the new
// value warn once more.
void ComponentRefBase::assign(Component* c) {
    ptr_ = c;
    if (c)
        life_ = c->life();
    else
        life_.reset();
    warned_ = false;
}

Component* ComponentRefBase::get_base() const {
    if (empty()) {
        warn_empty();
        return nullptr;
    }
    return ptr_;
}

}  // namespace zd
