#pragma once
// The game's JSON values.
//
// `Json` is an owned, changeable value: what the runner prints, what the
// settings store writes, what a copy of a live object is described as, and
// what small files (scripts, settings, templates) are read into. Objects
// keep their keys sorted and unique, so that printing is stable and the same
// key given twice in a file keeps its last value.
//
// `JsonView` (json_document.h) reads a value without owning it, either one of
// these or one inside a parsed document; scene files are read that way, with
// no copy made of their values.
//
// Numbers: whole numbers are kept as signed 64-bit (`number_integer`) or,
// above that range, unsigned 64-bit (`number_unsigned`); others as double.
// Printing gives the shortest text that reads back as the same double, with
// ".0" on whole values, so 65.0 stays a number with a fraction.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// A value of the wrong kind asked for, a missing key or index given to at(),
// or text that is not JSON (for Json::parse).
struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class JsonType : std::uint8_t {
  null,
  object,
  array,
  string,
  boolean,
  number_integer,
  number_unsigned,
  number_float,
  discarded,  // the result of a failed parse that did not throw
};

// "null", "boolean", "number", "string", "array", "object", "discarded".
const char* json_kind(JsonType t);

class Json;

namespace detail_json {
template <class T, class = void>
constexpr bool is_range = false;
template <class T>
constexpr bool is_range<
    T, std::void_t<decltype(std::begin(std::declval<const T&>())), typename T::value_type>> = true;
template <class T, class = void>
constexpr bool has_mapped = false;
template <class T>
constexpr bool has_mapped<T, std::void_t<typename T::mapped_type>> = true;
template <class T>
constexpr bool is_text = std::is_convertible_v<const T&, std::string_view>;
template <class T>
constexpr bool is_list =
    is_range<T> && !is_text<T> && !has_mapped<T> && !std::is_same_v<std::remove_cvref_t<T>, Json> &&
    !std::is_same_v<std::remove_cvref_t<T>, std::vector<Json>>;
template <class T>
constexpr bool is_string_map = has_mapped<T>&& is_range<T>;
}  // namespace detail_json

class Json {
 public:
  using value_t = JsonType;
  using exception = JsonError;
  using Member = std::pair<std::string, Json>;

  template <bool Const>
  class Iter;
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  Json() noexcept : type_(value_t::null), i_(0) {}
  Json(std::nullptr_t) noexcept : Json() {}
  explicit Json(value_t t);
  Json(bool b) noexcept : type_(value_t::boolean), b_(b) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                          !std::is_same_v<T, char>,
                                      int> = 0>
  Json(T v) noexcept {
    if constexpr (std::is_signed_v<T>) {
      type_ = value_t::number_integer;
      i_ = static_cast<std::int64_t>(v);
    } else {
      type_ = value_t::number_unsigned;
      u_ = static_cast<std::uint64_t>(v);
    }
  }
  Json(double d) noexcept : type_(value_t::number_float), d_(d) {}
  Json(float f) noexcept : Json(static_cast<double>(f)) {}
  Json(const char* s) : Json(std::string(s)) {}
  Json(std::string_view s) : Json(std::string(s)) {}
  Json(std::string s);
  Json(const std::vector<Json>& a);
  // Any list or set of values makes an array; a map from strings an object.
  template <class R, std::enable_if_t<detail_json::is_list<R>, int> = 0>
  Json(const R& list) : Json(value_t::array) {
    for (const auto& e : list) push_back(Json(e));
  }
  template <class M, std::enable_if_t<detail_json::is_string_map<M>, int> = 0>
  Json(const M& map) : Json(value_t::object) {
    for (const auto& [k, v] : map) (*this)[k] = Json(v);
  }
  // Like a JSON literal: a list whose every element is a pair [string, value]
  // makes an object, anything else an array. {} is null, Json::object() an
  // empty object, Json::array() an empty array.
  Json(std::initializer_list<Json> list);

  Json(const Json& o);
  Json(Json&& o) noexcept : type_(o.type_), i_(o.i_) { o.type_ = value_t::null; }
  Json& operator=(const Json& o);
  Json& operator=(Json&& o) noexcept;
  ~Json() { release(); }

  static Json array(std::initializer_list<Json> list = {});
  static Json object();
  // An object of these members in any order; of a key given twice the last counts.
  static Json object_of(std::vector<Member> members);
  // Parses JSON text whole. Throws JsonError naming the line and column of
  // the first fault. At most `max_depth` objects and arrays may be open at once.
  static Json parse(std::string_view text, int max_depth = 512);

  value_t type() const { return type_; }
  const char* type_name() const { return json_kind(type_); }
  bool is_null() const { return type_ == value_t::null; }
  bool is_boolean() const { return type_ == value_t::boolean; }
  bool is_number() const { return is_number_integer() || type_ == value_t::number_float; }
  bool is_number_integer() const {
    return type_ == value_t::number_integer || type_ == value_t::number_unsigned;
  }
  bool is_number_unsigned() const { return type_ == value_t::number_unsigned; }
  bool is_number_float() const { return type_ == value_t::number_float; }
  bool is_string() const { return type_ == value_t::string; }
  bool is_array() const { return type_ == value_t::array; }
  bool is_object() const { return type_ == value_t::object; }
  bool is_discarded() const { return type_ == value_t::discarded; }
  bool is_structured() const { return is_array() || is_object(); }

  // Elements of an array, members of an object, 1 for any other value but null.
  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // Object access. The non-const form makes null an object and adds a null
  // member when the key is missing; the const form gives null for a missing key.
  Json& operator[](std::string_view key);
  const Json& operator[](std::string_view key) const;
  Json& operator[](const char* key) { return (*this)[std::string_view(key)]; }
  const Json& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  Json& operator[](const std::string& key) { return (*this)[std::string_view(key)]; }
  const Json& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
  // Array access. The non-const form makes null an array and grows it.
  Json& operator[](std::size_t index);
  const Json& operator[](std::size_t index) const;
  Json& operator[](int index) { return (*this)[static_cast<std::size_t>(index)]; }
  const Json& operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }
  // Throw JsonError when the key or index is missing.
  const Json& at(std::string_view key) const;
  Json& at(std::string_view key);
  const Json& at(std::size_t index) const;
  Json& at(std::size_t index);

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::size_t erase(std::string_view key);

  // Arrays iterate their elements, objects their members' values (key()
  // gives the name), other values themselves once, null nothing.
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  const_iterator cbegin() const;
  const_iterator cend() const;

  // Members of an object as (key, value) pairs, in key order.
  std::vector<Member>& items();
  const std::vector<Member>& items() const;

  void push_back(Json v);
  template <class... A>
  Json& emplace_back(A&&... a) {
    push_back(Json(std::forward<A>(a)...));
    return back();
  }
  Json& back();
  const Json& back() const;
  void clear();

  // The value as a C++ type; throws JsonError when it is of another kind.
  // Numbers convert among each other as static_cast would.
  template <class T>
  T get() const;
  // The member's value, or `fallback` when there is no such member.
  template <class T>
  T value(std::string_view key, const T& fallback) const;
  std::string value(std::string_view key, const char* fallback) const;
  template <class T>
  const T& get_ref() const {
    static_assert(std::is_same_v<T, const std::string&>, "only strings are held by reference");
    return string_ref();
  }
  const std::string& string_ref() const;

  // Compact text with indent < 0; otherwise one member or element per line,
  // indented by `indent` spaces a level.
  std::string dump(int indent = -1) const;
  void dump_to(std::string& out, int indent = -1, int level = 0) const;

  friend bool operator==(const Json& a, const Json& b);
  friend std::ostream& operator<<(std::ostream& os, const Json& j);

  // Raw access for readers (JsonView) that know the kind.
  bool bool_value() const { return b_; }
  std::int64_t int_value() const { return i_; }
  std::uint64_t unsigned_value() const { return u_; }
  double float_value() const { return d_; }
  const std::vector<Json>& array_ref() const;
  const std::vector<Member>& object_ref() const;

 private:
  void release() noexcept;
  std::vector<Member>& object_mut();
  std::vector<Json>& array_mut();
  [[noreturn]] void wrong_type(const char* wanted) const;

  value_t type_;
  union {
    bool b_;
    std::int64_t i_;
    std::uint64_t u_;
    double d_;
    std::string* s_;
    std::vector<Json>* a_;
    std::vector<Member>* o_;
  };
};

template <bool Const>
class Json::Iter {
 public:
  using Value = std::conditional_t<Const, const Json, Json>;
  using MemberT = std::conditional_t<Const, const Member, Member>;
  using value_type = Json;
  using reference = Value&;
  using pointer = Value*;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::forward_iterator_tag;

  Iter() = default;
  Iter(Value* element, MemberT* member) : element_(element), member_(member) {}
  operator Iter<true>() const { return Iter<true>(element_, member_); }

  reference operator*() const { return member_ ? member_->second : *element_; }
  pointer operator->() const { return &**this; }
  reference value() const { return **this; }
  // The member's name; only for iterators over an object.
  const std::string& key() const {
    if (!member_) throw JsonError("cannot use key() on an iterator that is not over an object");
    return member_->first;
  }
  Iter& operator++() {
    if (member_)
      ++member_;
    else
      ++element_;
    return *this;
  }
  Iter operator++(int) {
    Iter old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const Iter& a, const Iter& b) {
    return a.element_ == b.element_ && a.member_ == b.member_;
  }

 private:
  Value* element_ = nullptr;
  MemberT* member_ = nullptr;
};

inline Json::const_iterator Json::cbegin() const {
  return begin();
}
inline Json::const_iterator Json::cend() const {
  return end();
}
template <class T>
T Json::value(std::string_view key, const T& fallback) const {
  const auto it = find(key);
  return it == end() ? fallback : it->template get<T>();
}
inline std::string Json::value(std::string_view key, const char* fallback) const {
  return value<std::string>(key, fallback);
}

template <class T>
T Json::get() const {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  if constexpr (std::is_same_v<U, Json>) {
    return *this;
  } else if constexpr (std::is_same_v<U, bool>) {
    if (type_ != value_t::boolean) wrong_type("boolean");
    return b_;
  } else if constexpr (std::is_arithmetic_v<U>) {
    switch (type_) {
      case value_t::number_integer:
        return static_cast<U>(i_);
      case value_t::number_unsigned:
        return static_cast<U>(u_);
      case value_t::number_float:
        return static_cast<U>(d_);
      default:
        wrong_type("number");
    }
  } else if constexpr (std::is_same_v<U, std::string>) {
    return string_ref();
  } else {
    static_assert(!sizeof(U*), "no conversion from Json to this type");
  }
}

// Appends `s` as a JSON string literal (quoted and escaped). Bytes that are
// not UTF-8 are written as U+FFFD, so the text stays valid JSON.
void append_json_string(std::string& out, std::string_view s);
// Appends a number as Json::dump prints it.
void append_json_number(std::string& out, double d);

}  // namespace engine
