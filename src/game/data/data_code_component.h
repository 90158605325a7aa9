#pragma once
// Carries the world's one DataCode (story tables and tunables) on the scene object
// "System/DataCode", so components reach the content through the scene like any other
// controller. It adds nothing to DataCode but the link to the world's log.

#include "engine/core/component.h"
#include "game/data/data_tables.h"

namespace kaiwa::game {

class DataCodeComponent : public kaiwa::Component {
 public:
  static constexpr std::string_view kPath = "System/DataCode";

  void onCreate() override;

  DataCode& data() { return data_; }
  const DataCode& data() const { return data_; }

 private:
  DataCode data_;
};

// The content store of `world`, found at "System/DataCode"; null when the scene has none.
DataCode* findDataCode(kaiwa::World& world);

}  // namespace kaiwa::game
