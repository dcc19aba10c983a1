#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/size_pools.h"
#include "platform/data/registry.h"

namespace engine {

// ------------------------------------------------------------- the pools

// Pools by size in steps of 16 bytes, up to 1 KiB, in chunks of 64 KiB.
// Components are made and removed on the main thread only.
using ComponentPools = SizePools<16, 1024, 64 * 1024>;

void* Component::operator new(std::size_t size) {
  return ComponentPools::allocate(size);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  ComponentPools::deallocate(p, size);
}

// ------------------------------------------------------------- components

Component::~Component() = default;

Transform& Component::transform() const {
  return owner_->transform();
}

const CallbackRun* Component::runs() const {
  return class_ && !virtual_runs_ ? class_->runs : VirtualCallbackRunner::runs;
}

std::string_view Component::type_name() const {
  return class_ ? std::string_view(class_->name) : std::string_view("Component");
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_ && owner_->in_world_) engine().component_enabled_changed(*this);
}

bool Component::invoke(std::string_view name, float delay) {
  // Most calls take nothing: they pass no argument along.
  const Operation* op = class_ ? class_->find_operation(name) : nullptr;
  if (op && op->arg == ArgType::None) {
    engine().scheduler().schedule_call(*this, *op, delay);
    return true;
  }
  return invoke(name, delay, Arg{});
}

bool Component::invoke(std::string_view name, float delay, Arg arg) {
  const Operation* op = class_ ? class_->find_operation(name) : nullptr;
  if (op && op->arg == arg_type_of(arg)) {  // the usual case: nothing to convert
    engine().scheduler().schedule_call(*this, *op, std::move(arg), delay);
    return true;
  }
  Arg converted;
  if (!op || !convert_arg(*op, arg, converted)) {
    Log::error(std::string(type_name()) + ": no operation \"" + std::string(name) +
               "\" to call later with " + arg_type_name(arg_type_of(arg)));
    return false;
  }
  engine().scheduler().schedule_call(*this, *op, std::move(converted), delay);
  return true;
}

void Component::cancel_invoke(std::string_view name) {
  if (!name.empty()) engine().scheduler().cancel_calls(handle(), name);
}
void Component::cancel_all_invokes() {
  engine().scheduler().cancel_calls(handle(), {});
}
bool Component::is_invoking(std::string_view name) const {
  return engine().scheduler().has_call(handle(), name);
}

void Component::start_routine(Routine routine) {
  // Routines belong to live components: deactivation stops them, so one
  // started on an inactive component would never be resumed.
  if (!live_) {
    Log::warning(std::string(type_name()) + " on \"" + owner_->path() +
                 "\": a routine cannot start while the component is inactive");
    return;
  }
  engine().scheduler().start(*this, std::move(routine));
}

void Component::stop_all_routines() {
  if (first_routine_) engine().scheduler().stop_routines(*this);
}

}  // namespace engine
