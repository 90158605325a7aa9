/*
 * Turns template names into parsed JSON trees, with a cache keyed by name. The first get of a name
 * goes through load, and its outcome is cached whether it worked or not, so a missing or broken
 * file is read and logged once and answers null from then on. Later calls share one small tree or
 * parse a large text afresh.
 */
#include "engine/core/templates.h"

#include "engine/core/file_io.h"
#include "engine/log/log.h"

namespace kaiwa {

TemplateLibrary::TemplateLibrary(std::string resource_root, Log& log)
    : root_(std::move(resource_root)), log_(log) {}

std::string TemplateLibrary::resolve(std::string_view resource_path) const {
  return root_ + "/" + std::string(resource_path);
}

TemplateLibrary::Entry TemplateLibrary::load(std::string_view name,
                                             std::shared_ptr<const Json>& tree) {
  Entry entry;
  // Template names come from content; keep them inside the resource folder.
  if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') {
    log_.warn("template: refused name '" + std::string(name) + "'");
    return entry;
  }
  const std::string path = resolve(std::string(name) + ".json");
  std::optional<std::string> text = readFile(path);
  if (!text) {
    log_.warn("template: cannot read " + path);
    return entry;
  }
  JsonResult r = parseJson(*text);
  if (!r.ok()) {
    log_.write("template: " + path + ": " + r.error);
    return entry;
  }
  entry.usable = true;
  tree = std::make_shared<const Json>(std::move(r.value));
  // A text of 2048 bytes keeps its tree in the cache; at 2049 only the text stays, and the tree
  // lives as long as the caller holds it.
  if (text->size() <= kKeptParsedBytes)
    entry.parsed = tree;
  else
    entry.text = std::move(*text);
  return entry;
}

std::shared_ptr<const Json> TemplateLibrary::get(std::string_view name) {
  auto it = cache_.find(name);
  if (it == cache_.end()) {
    std::shared_ptr<const Json> tree;
    cache_.emplace(std::string(name), load(name, tree));
    return tree;
  }
  const Entry& entry = it->second;
  if (!entry.usable) return nullptr;
  if (entry.parsed) return entry.parsed;
  // The text parsed once already, so it parses again.
  return std::make_shared<const Json>(parseJson(entry.text).value);
}

}  // namespace kaiwa
