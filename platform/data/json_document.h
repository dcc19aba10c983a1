#pragma once
// Parsed JSON text, read in place.
//
// A `JsonDocument` holds a whole parsed text in two flat buffers; nothing is
// made per value, which is what lets a large scene file be read quickly.
// `JsonView` reads one value of a document, or of a `Json`, without owning
// it: it stays valid while what it looks at lives and does not change.
//
// A view's object lookups find the last member of that name, as Json keeps
// the last of a key given twice; iteration (and size()) gives every member
// in file order.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/json.h"

namespace simdjson::dom {
class document;
}

namespace engine {

// Bytes past the end of a text that the parser reads without copying it
// first: readers that reserve this much save a copy (see read_file_text).
inline constexpr std::size_t kJsonPadding = 64;

class JsonView {
 public:
  using value_t = JsonType;
  class iterator;
  using const_iterator = iterator;

  // A null value (also what a missing key or index reads as).
  JsonView() = default;
  JsonView(const Json& j) : owned_(&j) {}

  value_t type() const;
  const char* type_name() const { return json_kind(type()); }
  bool is_null() const { return type() == value_t::null; }
  bool is_boolean() const { return type() == value_t::boolean; }
  bool is_number() const { return is_number_integer() || is_number_float(); }
  bool is_number_integer() const {
    const value_t t = type();
    return t == value_t::number_integer || t == value_t::number_unsigned;
  }
  bool is_number_unsigned() const { return type() == value_t::number_unsigned; }
  bool is_number_float() const { return type() == value_t::number_float; }
  bool is_string() const { return type() == value_t::string; }
  bool is_array() const { return type() == value_t::array; }
  bool is_object() const { return type() == value_t::object; }
  bool is_discarded() const { return type() == value_t::discarded; }

  // Elements of an array, members of an object, 1 for other values but null.
  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // Null for a missing key, a missing index, or a value of another kind.
  JsonView operator[](std::string_view key) const;
  JsonView operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  JsonView operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
  JsonView operator[](std::size_t index) const;
  JsonView operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }

  iterator find(std::string_view key) const;
  bool contains(std::string_view key) const;
  iterator begin() const;
  iterator end() const;

  // Throw JsonError when the value is of another kind.
  bool bool_value() const;
  std::int64_t int_value() const;  // whole numbers in signed 64-bit range
  std::uint64_t unsigned_value() const;
  double number_value() const;  // any number
  std::string_view string_view() const;

  template <class T>
  T get() const;

  // An owned copy of the value.
  Json to_json() const;
  std::string dump(int indent = -1) const;

 private:
  friend class JsonDocument;
  JsonView(const simdjson::dom::document* doc, std::size_t index) : doc_(doc), index_(index) {}
  [[noreturn]] void wrong_type(const char* wanted) const;

  const Json* owned_ = nullptr;
  const simdjson::dom::document* doc_ = nullptr;
  std::size_t index_ = 0;  // where the value sits in the document's tape
};

// Over an array's elements or an object's members (key() gives the name).
class JsonView::iterator {
 public:
  using value_type = JsonView;
  using reference = JsonView;
  using pointer = const JsonView*;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::forward_iterator_tag;

  iterator() = default;
  JsonView operator*() const { return current(); }
  const JsonView* operator->() const {
    here_ = current();
    return &here_;
  }
  JsonView value() const { return current(); }
  std::string_view key() const;
  iterator& operator++();
  iterator operator++(int) {
    iterator old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const iterator& a, const iterator& b) {
    return a.owned_ == b.owned_ && a.doc_ == b.doc_ && a.index_ == b.index_;
  }

 private:
  friend class JsonView;
  JsonView current() const;

  // Over a Json: the position in it; over a document: the tape index of the
  // element (or of the member's key).
  Json::const_iterator owned_{};
  const simdjson::dom::document* doc_ = nullptr;
  std::size_t index_ = 0;
  bool in_object_ = false;
  mutable JsonView here_;
};

template <class T>
T JsonView::get() const {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  if constexpr (std::is_same_v<U, Json>) {
    return to_json();
  } else if constexpr (std::is_same_v<U, bool>) {
    return bool_value();
  } else if constexpr (std::is_arithmetic_v<U>) {
    switch (type()) {
      case value_t::number_integer:
        return static_cast<U>(int_value());
      case value_t::number_unsigned:
        return static_cast<U>(unsigned_value());
      default:
        return static_cast<U>(number_value());
    }
  } else if constexpr (std::is_same_v<U, std::string>) {
    return std::string(string_view());
  } else if constexpr (std::is_same_v<U, std::string_view>) {
    return string_view();
  } else {
    static_assert(!sizeof(U*), "no conversion from JsonView to this type");
  }
}

class JsonDocument {
 public:
  JsonDocument();
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();

  // Parses `text` whole, with at most `max_depth` objects and arrays open at
  // once. Returns false with why in `error` ("malformed JSON (at line 3,
  // column 7: expected ',' or '}')", "nested deeper than 64 levels (...)",
  // "a number is out of range (...)"); the document is then empty (null).
  bool parse(const std::string& text, int max_depth, std::string& error);

  JsonView root() const;

 private:
  std::unique_ptr<simdjson::dom::document> doc_;
  bool parsed_ = false;
};

}  // namespace engine
