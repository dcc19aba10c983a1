#pragma once
// Builds objects from scene and template files.
//
// A file is read whole and every object, component, field and reference is
// made and checked before anything joins the running scene; any fault fails
// the whole load with one message naming the file, the object path and the
// field, and the running scene is untouched.
//
// Scene file:
//   { "objects": [ OBJECT, ... ] }
// Template file: OBJECT
// OBJECT:
//   { "name": "Enemy", "tag": "Enemy", "layer": 8, "active": true,
//     "persistent": false,             // kept through scene loads (roots only)
//     "position": [0, 0, 0], "rotation": [pitch, yaw, roll], "scale": [1, 1, 1],
//     "components": [ { "type": "GameManager", "activeLevel": 0, ... } ],
//     "children": [ OBJECT, ... ] }
// Field forms are listed in field_codec.h. References name objects by their
// path from the file's root ("Canvas/Panel/Button").
//
// Files are read as data_file.h describes: regular files only, at most
// 32 MiB for a scene and 8 MiB for a template, nested at most 256 JSON
// levels deep (about 127 levels of children).

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/data/data_file.h"
#include "platform/data/field_codec.h"

namespace engine {

class Engine;
class GameObject;

struct StagedObjects {
  std::vector<GameObject*> roots;
  std::vector<std::unique_ptr<GameObject>> owned;
};

class SceneLoader {
 public:
  explicit SceneLoader(Engine& engine) : engine_(engine) {}

  // Reads a JSON file within the limits of its kind; throws LoadError("<file>:
  // ...") when it is not a readable regular file, too large, too deeply
  // nested or malformed.
  static Json read_file(const std::filesystem::path& file,
                        const DataLimits& limits = kSceneFileLimits);
  // The same for a scene file, read in place (its values are not copied).
  static JsonDocument read_scene_file(const std::filesystem::path& file);
  // Stages every object of a scene document. Throws LoadError with context.
  StagedObjects stage_scene(JsonView doc, const std::string& file_label);
  // Stages one object tree (a template or a copy). `from_copy` is set only
  // for definitions made by describe(), whose outside references are handles.
  StagedObjects stage_tree(JsonView object_def, const std::string& file_label,
                           bool from_copy = false);
  // The checked definition of a template, cached.
  std::shared_ptr<const Json> template_definition(const std::string& name);
  // The definition of a live object tree, for copying it. References inside
  // the tree point into the copy; references outside keep their targets.
  Json describe(const GameObject& root) const;

 private:
  static constexpr std::size_t kMaxTemplateChain = 32;
  Engine& engine_;
  std::map<std::string, std::shared_ptr<const Json>> templates_;
  std::set<std::string> templates_in_check_;
};

}  // namespace engine
