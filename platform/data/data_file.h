#pragma once
// Reading files that come from outside the program: scenes, templates, the
// build list, scenario scripts, input maps, saved settings and sounds.
//
// A file may be anything a player or a tool left at that path: a folder, a
// pipe that never ends, a device that never stops giving bytes, a huge file
// or a deeply nested document. These readers accept only regular files (the
// check is made on the opened file, so a swap after the check cannot slip
// past it), stop at a size limit per kind of file and parse JSON with a
// nesting limit, so that a bad file is one clear error and never a hang, a
// crash or runaway memory.

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/data/field_codec.h"
#include "platform/data/json_document.h"

namespace engine {

// How large and how deeply nested one kind of file may be. Depth counts the
// JSON objects and arrays open at once (an object in a scene is two levels
// deeper than its parent: the parent's object and its "children" list).
struct DataLimits {
  const char* kind;  // "scene file", "template", ... for messages
  std::size_t max_bytes;
  int max_depth;
};

inline constexpr DataLimits kSceneFileLimits{"scene file", 32u << 20, 256};
inline constexpr DataLimits kTemplateFileLimits{"template", 8u << 20, 256};
inline constexpr DataLimits kBuildListLimits{"build list", 1u << 20, 8};
inline constexpr DataLimits kScriptFileLimits{"script", 8u << 20, 64};
inline constexpr DataLimits kInputMapLimits{"input map", 1u << 20, 16};
// Settings files: the store keeps its own size limit.
inline constexpr DataLimits kSettingsFileLimits{"settings file", 16u << 20, 8};
// A sound of a few minutes, at most.
inline constexpr std::size_t kMaxSoundFileBytes = 64u << 20;

// The outcome of reading a file whole.
struct FileText {
  enum class Status {
    Ok,
    Missing,  // no file (or no folder) at the path
    Failed,   // there is something, but not a readable regular file within the limit
  } status = Status::Missing;
  std::string text;
  std::string error;  // why it failed, without the path: "is a folder", ...
};

// Reads a regular file of at most `max_bytes`. Never blocks on a pipe and
// never reads past the limit.
FileText read_file_text(const std::filesystem::path& file, std::size_t max_bytes);

// The same, throwing LoadError("<file>: <why>") unless the file was read.
std::string read_regular_file(const std::filesystem::path& file, std::size_t max_bytes,
                              const char* kind);

// Parses JSON text into a document read in place (scene files: no value is
// copied). Malformed text, a number beyond what a double or a 64-bit whole
// number holds and nesting deeper than `max_depth` throw LoadError("<label>:
// ...") naming the line and column.
JsonDocument parse_json_document(const std::string& text, const std::string& label, int max_depth);
// The same into an owned value.
Json parse_json_text(const std::string& text, const std::string& label, int max_depth);
// The same without throwing: a discarded value (is_discarded()) on failure,
// with why in `error`.
Json parse_json_text(const std::string& text, int max_depth, std::string& error);

// Reads and parses a JSON file within `limits`.
Json read_json_file(const std::filesystem::path& file, const DataLimits& limits);
JsonDocument read_json_document(const std::filesystem::path& file, const DataLimits& limits);

}  // namespace engine
