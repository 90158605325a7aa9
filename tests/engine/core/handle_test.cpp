// Handles tell one target from another by its life, not by its address: memory freed with a
// destroyed target may hold a new one at the same address.

#include "engine/core/handle.h"

#include <gtest/gtest.h>

namespace kaiwa {
namespace {

struct Thing {
  int value = 0;
};

TEST(Handle, ANewTargetAtTheAddressOfADestroyedOneIsAnotherTarget) {
  Thing slot;  // one address, two lives
  auto first_life = std::make_shared<LifeToken>();
  Handle<Thing> first(&slot, first_life);
  EXPECT_TRUE(first.refersTo(&slot));
  first_life->alive = false;
  Handle<Thing> second(&slot, std::make_shared<LifeToken>());

  EXPECT_FALSE(first.refersTo(&slot)) << "the address is not enough once the first is dead";
  EXPECT_FALSE(first.refersTo(second));
  EXPECT_TRUE(second.refersTo(&slot));
  EXPECT_TRUE(second.refersTo(Handle<Thing>(second)));
  EXPECT_TRUE(first.refersTo(first)) << "a dead handle still knows its own target";
  EXPECT_FALSE(Handle<Thing>().refersTo(Handle<Thing>()));
}

}  // namespace
}  // namespace kaiwa
