#pragma once
// The scene component "System/DataCode": carries the world's one content store. It has no
// behaviour of its own; the data download fills the store and everything else reads it.

#include "engine/core/component.h"
#include "game/data/data_tables.h"

namespace kaiwa::game {

class DataCodeComponent : public Component {
 public:
  void onCreate() override;
  DataCode& data() { return data_; }
  const DataCode& data() const { return data_; }

 private:
  DataCode data_;
};

// The content store of `world`, found at "System/DataCode"; null when the scene has none.
DataCode* findDataCode(World& world);

}  // namespace kaiwa::game
