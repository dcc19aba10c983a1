/*
 * Implements an owning JSON value as a type tag plus a union, and writes it out as text. Strings,
 * arrays and objects sit behind heap pointers with one owner each, and the tag says which union
 * member is live, so copying and releasing switch on it. An object is a vector of members kept
 * sorted by key and unique: lookups need that for binary search, printing for a stable order.
 * Writable indexing and push_back go through object_mut and array_mut, which turn null into the
 * needed container and throw on other kinds. Printing walks the tree depth first and appends to
 * one string.
 */
#include "platform/data/json.h"

#include "platform/core/utf8.h"
#include "platform/data/shortest_number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace engine {

namespace {

// Compares by bytes without building a std::string for the key. The order must stay the same as
// that of the sort in object_of, or binary searches miss members.
bool key_less(const Json::Member& m, std::string_view key) {
  return std::string_view(m.first) < key;
}

// A static value, so the const lookups can return a reference that outlives the call when nothing
// is found.
const Json& null_value() {
  static const Json kNull;
  return kNull;
}

}  // namespace

const char* json_kind(JsonType t) {
  switch (t) {
    case JsonType::null:
      return "null";
    case JsonType::object:
      return "object";
    case JsonType::array:
      return "array";
    case JsonType::string:
      return "string";
    case JsonType::boolean:
      return "boolean";
    case JsonType::number_integer:
    case JsonType::number_unsigned:
    case JsonType::number_float:
      return "number";
    case JsonType::discarded:
      break;
  }
  return "discarded";
}

Json::Json(value_t t) : type_(t), i_(0) {
  switch (t) {
    case value_t::string:
      s_ = new std::string();
      break;
    case value_t::array:
      a_ = new std::vector<Json>();
      break;
    case value_t::object:
      o_ = new std::vector<Member>();
      break;
    default:
      break;
  }
}

Json::Json(std::string s) : type_(value_t::string), s_(new std::string(std::move(s))) {}

Json::Json(const std::vector<Json>& a) : type_(value_t::array), a_(new std::vector<Json>(a)) {}

Json::Json(std::initializer_list<Json> list) : Json() {
  // An empty list fails the test and becomes an empty array. The pairs ["a", 1], ["b", 2] make an
  // object; ["a", 1], [2, 3] stay an array of arrays, because the second pair has no string first.
  const bool is_object =
      list.size() > 0 && std::all_of(list.begin(), list.end(), [](const Json& e) {
        return e.is_array() && e.a_->size() == 2 && (*e.a_)[0].is_string();
      });
  if (is_object) {
    *this = object();
    for (const Json& pair : list) (*this)[(*pair.a_)[0].string_ref()] = (*pair.a_)[1];
  } else {
    type_ = value_t::array;
    a_ = new std::vector<Json>(list);
  }
}

// Copying i_ copies the union's bits, which for a string, array or object is the other value's
// pointer. The switch must replace it with a deep copy, or both values would delete the same
// memory.
Json::Json(const Json& o) : type_(o.type_), i_(o.i_) {
  switch (type_) {
    case value_t::string:
      s_ = new std::string(*o.s_);
      break;
    case value_t::array:
      a_ = new std::vector<Json>(*o.a_);
      break;
    case value_t::object:
      o_ = new std::vector<Member>(*o.o_);
      break;
    default:
      break;
  }
}

Json& Json::operator=(const Json& o) {
  // The copy is finished before anything here is released, so this value is unchanged if copying
  // throws, and `o` may be a part of this value.
  if (this != &o) *this = Json(o);
  return *this;
}

Json& Json::operator=(Json&& o) noexcept {
  if (this != &o) {
    // `o` may live inside this value: take it out before letting go.
    Json moved;
    moved.type_ = o.type_;
    moved.i_ = o.i_;
    // Marking `o` null first keeps release() from freeing the payload just taken when `o` is an
    // element of this value, as in assigning j["a"] to j by move.
    o.type_ = value_t::null;
    release();
    type_ = moved.type_;
    i_ = moved.i_;
    // This value owns the payload now; without this the destructor of `moved` would free it.
    moved.type_ = value_t::null;
  }
  return *this;
}

void Json::release() noexcept {
  switch (type_) {
    case value_t::string:
      delete s_;
      break;
    case value_t::array:
      delete a_;
      break;
    case value_t::object:
      delete o_;
      break;
    default:
      break;
  }
  type_ = value_t::null;
}

Json Json::array(std::initializer_list<Json> list) {
  Json j(value_t::array);
  // Skips the pair test of the initializer-list constructor: a list holding just ["a", 1] stays an
  // array here, where that constructor would make an object.
  j.a_->assign(list.begin(), list.end());
  return j;
}

Json Json::object() {
  return Json(value_t::object);
}

Json Json::object_of(std::vector<Member> members) {
  // The sort must be stable so that equal keys stay in the order given. Members b:1, a:2, b:3 sort
  // to a:2, b:1, b:3; the loop then drops b:1 because its neighbour has the same key, leaving a:2,
  // b:3.
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.first < b.first; });
  // Of a run of equal keys keep the last.
  std::size_t out = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
    if (out != i) members[out] = std::move(members[i]);
    ++out;
  }
  members.resize(out);
  Json j(value_t::object);
  *j.o_ = std::move(members);
  return j;
}

void Json::wrong_type(const char* wanted) const {
  throw JsonError(std::string("type must be ") + wanted + ", but is " + type_name());
}

std::size_t Json::size() const {
  switch (type_) {
    case value_t::null:
      return 0;
    case value_t::array:
      return a_->size();
    case value_t::object:
      return o_->size();
    default:
      return 1;
  }
}

std::vector<Json::Member>& Json::object_mut() {
  if (is_null()) *this = object();
  if (!is_object()) throw JsonError(std::string("cannot use a key on a ") + type_name());
  return *o_;
}

std::vector<Json>& Json::array_mut() {
  if (is_null()) *this = Json(value_t::array);
  if (!is_array()) throw JsonError(std::string("cannot use an index on a ") + type_name());
  return *a_;
}

const std::vector<Json>& Json::array_ref() const {
  if (!is_array()) wrong_type("array");
  return *a_;
}

const std::vector<Json::Member>& Json::object_ref() const {
  if (!is_object()) wrong_type("object");
  return *o_;
}

const std::string& Json::string_ref() const {
  if (!is_string()) wrong_type("string");
  return *s_;
}

Json& Json::operator[](std::string_view key) {
  std::vector<Member>& m = object_mut();
  auto it = std::lower_bound(m.begin(), m.end(), key, key_less);
  // Inserting at the lower bound keeps the keys sorted. It may also move other members, so
  // references and iterators taken earlier do not survive the adding of a key.
  if (it == m.end() || it->first != key) it = m.insert(it, Member(std::string(key), Json()));
  return it->second;
}

const Json& Json::operator[](std::string_view key) const {
  const auto it = find(key);
  return it == end() ? null_value() : *it;
}

Json& Json::operator[](std::size_t index) {
  std::vector<Json>& a = array_mut();
  // Writing index 3 of a one-element array grows it to four, with nulls at 1 and 2. Growth can
  // invalidate references to elements.
  if (index >= a.size()) a.resize(index + 1);
  return a[index];
}

const Json& Json::operator[](std::size_t index) const {
  if (!is_array() || index >= a_->size()) return null_value();
  return (*a_)[index];
}

const Json& Json::at(std::string_view key) const {
  const auto it = find(key);
  if (it == end()) throw JsonError("key \"" + std::string(key) + "\" not found");
  return *it;
}

Json& Json::at(std::string_view key) {
  return const_cast<Json&>(std::as_const(*this).at(key));
}

const Json& Json::at(std::size_t index) const {
  if (!is_array() || index >= a_->size())
    throw JsonError("index " + std::to_string(index) + " is out of range");
  return (*a_)[index];
}

Json& Json::at(std::size_t index) {
  return const_cast<Json&>(std::as_const(*this).at(index));
}

Json::iterator Json::find(std::string_view key) {
  if (!is_object()) return end();
  auto it = std::lower_bound(o_->begin(), o_->end(), key, key_less);
  if (it == o_->end() || it->first != key) return end();
  // Only the member pointer is set, as in begin() and end() for objects; iterators compare both
  // pointers, so mixing the two forms would break loops and end() tests.
  return iterator(nullptr, &*it);
}

Json::const_iterator Json::find(std::string_view key) const {
  return const_cast<Json*>(this)->find(key);
}

bool Json::contains(std::string_view key) const {
  return find(key) != end();
}

std::size_t Json::erase(std::string_view key) {
  if (!is_object()) return 0;
  auto it = std::lower_bound(o_->begin(), o_->end(), key, key_less);
  if (it == o_->end() || it->first != key) return 0;
  o_->erase(it);
  return 1;
}

Json::iterator Json::begin() {
  switch (type_) {
    case value_t::null:
      return iterator();
    case value_t::array:
      return iterator(a_->data(), nullptr);
    case value_t::object:
      return iterator(nullptr, o_->data());
    default:
      // A single value iterates as an array of one, from this to this + 1.
      return iterator(this, nullptr);
  }
}

Json::iterator Json::end() {
  switch (type_) {
    case value_t::null:
      return iterator();
    case value_t::array:
      return iterator(a_->data() + a_->size(), nullptr);
    case value_t::object:
      return iterator(nullptr, o_->data() + o_->size());
    default:
      return iterator(this + 1, nullptr);
  }
}

Json::const_iterator Json::begin() const {
  return const_cast<Json*>(this)->begin();
}

Json::const_iterator Json::end() const {
  return const_cast<Json*>(this)->end();
}

// Names can be changed through this reference, but they must stay sorted and unique for find,
// erase and indexing to work.
std::vector<Json::Member>& Json::items() {
  return object_mut();
}

const std::vector<Json::Member>& Json::items() const {
  static const std::vector<Member> kNone;
  return is_null() ? kNone : object_ref();
}

void Json::push_back(Json v) {
  array_mut().push_back(std::move(v));
}

// The array must have an element; a null value becomes an empty array first and so does not
// qualify.
Json& Json::back() {
  return array_mut().back();
}

const Json& Json::back() const {
  return array_ref().back();
}

// Empties the value but keeps its kind: a number 5 becomes 0 of the same number type.
void Json::clear() {
  switch (type_) {
    case value_t::array:
      a_->clear();
      break;
    case value_t::object:
      o_->clear();
      break;
    case value_t::string:
      s_->clear();
      break;
    default:
      *this = Json(type_);
      break;
  }
}

bool operator==(const Json& a, const Json& b) {
  using T = JsonType;
  if (a.is_number() && b.is_number()) {
    if (a.type_ == b.type_) {
      return a.type_ == T::number_float ? a.d_ == b.d_ : a.i_ == b.i_;
    }
    // Comparing as double rounds whole numbers beyond 2^53, so 9007199254740993 equals
    // 9007199254740992.0 here.
    if (a.is_number_float() || b.is_number_float()) return a.get<double>() == b.get<double>();
    // One signed, one unsigned: equal only when both are non-negative and alike.
    const std::int64_t s = a.type_ == T::number_integer ? a.i_ : b.i_;
    const std::uint64_t u = a.type_ == T::number_unsigned ? a.u_ : b.u_;
    // The sign test comes first because -1 cast to unsigned would equal 18446744073709551615.
    return s >= 0 && static_cast<std::uint64_t>(s) == u;
  }
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case T::boolean:
      return a.b_ == b.b_;
    case T::string:
      return *a.s_ == *b.s_;
    case T::array:
      return *a.a_ == *b.a_;
    case T::object:
      return *a.o_ == *b.o_;
    case T::discarded:
      // A discarded value is unequal even to itself.
      return false;
    default:
      return true;
  }
}

std::ostream& operator<<(std::ostream& os, const Json& j) {
  return os << j.dump();
}

// --- writing ---------------------------------------------------------------

namespace {

// Callers check that indent is not negative, since the cast would turn -1 into a huge count. An
// indent of 0 gives line breaks without spaces.
void newline(std::string& out, int indent, int level) {
  out += '\n';
  out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(level), ' ');
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  // Declared outside the branch because `s` may view it until the end of the function.
  std::string sanitized;
  if (!utf8_valid(s)) {
    sanitized = utf8_sanitized(s);
    s = sanitized;
  }
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += c;
        }
        break;
    }
    ++i;
  }
  out += '"';
}

void append_json_number(std::string& out, double d) {
  // JSON has no infinity or NaN, so these read back as null, not as numbers.
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  // The shortest digits that read back as `d`, then laid out as plain
  // decimals from 1e-4 up to 1e15 and with an exponent beyond.
  const ShortestDecimal shortest = shortest_decimal(d);
  if (shortest.negative) out += '-';
  const std::string& digits = shortest.digits;
  const int exponent = shortest.exponent;
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // where the decimal point falls in the digits
  constexpr int kMinExp = -4, kMaxExp = 15;
  // Whole values: digits "15" with exponent 3 give k = 2 and n = 4, so two zeros are added for
  // 1500.0.
  if (k <= n && n <= kMaxExp) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= kMaxExp) {
    // The point falls inside the digits: "1234" with exponent 1 gives n = 2 and 12.34.
    out.append(digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n));
  } else if (kMinExp < n && n <= 0) {
    // Small values: "5" with exponent -3 gives n = -2, so two zeros follow the point for 0.005.
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    // One digit stands before the point, and the exponent has at least two digits: 1e15 prints as
    // 1e+15 and 0.00001 as 1e-05.
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += exp;
  }
}

void Json::dump_to(std::string& out, int indent, int level) const {
  switch (type_) {
    case value_t::null:
    case value_t::discarded:
      out += "null";
      return;
    case value_t::boolean:
      out += b_ ? "true" : "false";
      return;
    case value_t::number_integer:
      out += std::to_string(i_);
      return;
    case value_t::number_unsigned:
      out += std::to_string(u_);
      return;
    case value_t::number_float:
      append_json_number(out, d_);
      return;
    case value_t::string:
      append_json_string(out, *s_);
      return;
    case value_t::array: {
      if (a_->empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const Json& e : *a_) {
        if (!first) out += ',';
        first = false;
        // Children sit one level deeper, while the closing bracket returns to this value's own
        // level.
        if (indent >= 0) newline(out, indent, level + 1);
        e.dump_to(out, indent, level + 1);
      }
      if (indent >= 0) newline(out, indent, level);
      out += ']';
      return;
    }
    case value_t::object: {
      if (o_->empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const Member& m : *o_) {
        if (!first) out += ',';
        first = false;
        if (indent >= 0) newline(out, indent, level + 1);
        append_json_string(out, m.first);
        out += indent >= 0 ? ": " : ":";
        m.second.dump_to(out, indent, level + 1);
      }
      if (indent >= 0) newline(out, indent, level);
      out += '}';
      return;
    }
  }
}

std::string Json::dump(int indent) const {
  std::string out;
  dump_to(out, indent, 0);
  return out;
}

}  // namespace engine
