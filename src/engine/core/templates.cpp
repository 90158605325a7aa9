#include "engine/core/templates.h"

#include "engine/log/log.h"

namespace kaiwa {

TemplateLibrary::TemplateLibrary(std::string resource_root, Log& log)
    : root_(std::move(resource_root)), log_(log) {}

std::string TemplateLibrary::resolve(std::string_view resource_path) const {
  return root_ + "/" + std::string(resource_path);
}

const Json* TemplateLibrary::get(std::string_view name) {
  auto it = cache_.find(name);
  if (it == cache_.end()) {
    // Template names come from content; keep them inside the resource folder.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') {
      log_.write("template: refused name '" + std::string(name) + "'");
      it = cache_.emplace(std::string(name), std::nullopt).first;
    } else {
      JsonResult r = parseJsonFile(resolve(std::string(name) + ".json"));
      if (!r.ok()) {
        log_.write("template: " + r.error);
        it = cache_.emplace(std::string(name), std::nullopt).first;
      } else {
        it = cache_.emplace(std::string(name), std::move(r.value)).first;
      }
    }
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace kaiwa
