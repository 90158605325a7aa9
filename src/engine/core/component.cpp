/*
 * Ties a component to its object, its world and a shared life token. The destructor marks the
 * token dead, so anyone still holding it can tell that the component is gone. Calls that go
 * through the world need object_ set; path also works without it.
 */
#include "engine/core/component.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace kaiwa {

Component::Component() : token_(std::make_shared<LifeToken>()) {}

Component::~Component() {
  token_->alive = false;
}

std::shared_ptr<LifeToken> lifeTokenOf(const Component& c) {
  return c.token_;
}

World& Component::world() const {
  return *object_->world();
}

bool Component::activeAndAlive() const {
  return token_->alive && object_->activeInHierarchy();
}

std::string Component::path() const {
  return object_ ? object_->path() : std::string("(detached)");
}

void Component::startRoutine(Routine routine) {
  world().startRoutine(*this, std::move(routine));
}

void Component::invoke(std::string operation, double delay) {
  world().invoke(*this, std::move(operation), delay);
}

}  // namespace kaiwa
