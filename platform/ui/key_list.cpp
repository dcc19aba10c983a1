/*
 * Builds the key help text for desktop players from the input mapping file. At start it either
 * hides its text widgets on a phone, or has `lines_for` produce the lines and spreads them over
 * one or two columns. `lines_for` looks up the keys for each configured name, remembers which keys
 * it has listed, and uses that record to gather the remaining ones on a closing line before the
 * footer.
 */
#include "platform/ui/key_list.h"

#include <algorithm>
#include <cctype>

#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input_mapping.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(KeyList);

namespace {

// "pad:a", compared without regard to case as the mapping does.
bool is_gamepad(const std::string& control) {
  if (control.size() < 4) return false;
  std::string head = control.substr(0, 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII names can have.
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head == "pad:";
}

// Empty pieces are kept: "a||b" gives "a", "" and "b", and a string without the separator comes
// back as the single piece.
std::vector<std::string> split(const std::string& s, char separator) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(separator, from)) != std::string::npos; from = at + 1)
    out.push_back(s.substr(from, at - from));
  out.push_back(s.substr(from));
  return out;
}

// Joins the half-open range [begin, end) with line breaks between lines and none at the end; an
// empty range gives an empty string.
std::string joined(const std::vector<std::string>& lines, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) out += (i > begin ? "\n" : "") + lines[i];
  return out;
}

}  // namespace

void KeyList::on_start() {
  Text* first = text.get();
  Text* second = moreText.get();
  if (engine().service<AppSettings>().is_phone()) {
    if (first) first->game_object().set_active(false);
    if (second) second->game_object().set_active(false);
    return;
  }
  const std::vector<std::string> lines =
      lines_for((engine().assets_dir() / "input" / "desktop.json").string());
  // Rounded up, so the first column takes the odd line: 7 lines are split 4 and 3.
  const std::size_t half = second ? (lines.size() + 1) / 2 : lines.size();
  if (first) first->set_text(joined(lines, 0, half));
  if (second) second->set_text(joined(lines, half, lines.size()));
}

std::vector<std::string> KeyList::lines_for(const std::string& mapping_file) const {
  InputMapping mapping;
  if (const std::string error = mapping.load_file(mapping_file); !error.empty()) {
    Log::warning("KeyList: " + error);
    return {};
  }
  std::vector<std::string> shown;
  std::vector<std::string> out;
  auto add_line = [&out](const std::string& caption, const std::vector<std::string>& keys) {
    // A caption with no keys left gives no line at all, for instance when its name is bound only
    // to gamepad controls.
    if (keys.empty()) return;
    std::string line = caption + "  ";
    for (std::size_t i = 0; i < keys.size(); ++i) line += (i ? " / " : "") + keys[i];
    out.push_back(std::move(line));
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::vector<std::string> keys;
    for (const std::string& name : split(names[i], '|')) {
      std::vector<std::string> bound = mapping.controls_of(name);
      // The name is tried as a button or axis first, and as the path of a clicked on-screen button
      // only when that finds nothing.
      if (bound.empty()) bound = mapping.keys_clicking(name);
      std::erase_if(bound, is_gamepad);
      // Names sharing a line may share keys; each key is listed once, in the order first met.
      for (const std::string& k : bound)
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    }
    // With fewer captions than names, the raw entry stands in for the missing caption.
    add_line(i < captions.size() ? captions[i] : names[i], keys);
    shown.insert(shown.end(), keys.begin(), keys.end());
  }
  std::vector<std::string> rest = mapping.all_keys();
  std::erase_if(rest, [&shown](const std::string& k) {
    return std::find(shown.begin(), shown.end(), k) != shown.end();
  });
  add_line(otherCaption, rest);
  // Splitting an empty footer would still give one empty piece, and so a blank line at the end.
  if (!footer.empty())
    for (const std::string& line : split(footer, '\n')) out.push_back(line);
  return out;
}

}  // namespace engine
