/*
 * Reads files under size and kind checks and parses them as JSON. read_file_text does the system
 * calls and reports a status; read_regular_file turns anything but Ok into a LoadError, and the
 * JSON functions build on these. The variants returning Json copy the parsed document into an
 * owned value.
 */
#include "platform/data/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

std::string too_large(std::size_t max_bytes) {
  return "is larger than the limit of " + std::to_string(max_bytes) + " bytes";
}

}  // namespace

FileText read_file_text(const std::filesystem::path& file, std::size_t max_bytes) {
  FileText out;
  // O_NONBLOCK so that opening a pipe with no writer returns at once; it
  // changes nothing for a regular file.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    // Status is still Missing from its default, so an absent file is told apart from one that
    // fails to open.
    if (err == ENOENT || err == ENOTDIR) return out;
    out.status = FileText::Status::Failed;
    out.error = err == EISDIR ? "is a folder, not a file"
                              : std::string("cannot be opened: ") + std::strerror(err);
    return out;
  }
  // Failed is assumed from here on; only reaching the end of the file sets Ok, so every early exit
  // counts as a failure.
  out.status = FileText::Status::Failed;
  struct stat st {};
  // Asks about the open descriptor, not the path, so the answer is for the very file that is read
  // below.
  if (::fstat(fd, &st) != 0) {
    out.error = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    out.error = kind_of(st.st_mode);
  } else if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    out.error = too_large(max_bytes);
  } else {
    // Room past the end lets the JSON parser read the text where it is.
    out.text.reserve(static_cast<std::size_t>(st.st_size) + kJsonPadding);
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      // An interrupted read has delivered nothing and is simply tried again.
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) {
        out.error = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      if (n == 0) {
        out.status = FileText::Status::Ok;
        break;
      }
      // The file may grow while it is read.
      if (out.text.size() + static_cast<std::size_t>(n) > max_bytes) {
        // A file of exactly max_bytes passes; one byte more is refused before it is appended.
        out.error = too_large(max_bytes);
        break;
      }
      out.text.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  // Callers never see part of a file: the text is either whole or empty.
  if (out.status != FileText::Status::Ok) out.text.clear();
  return out;
}

std::string read_regular_file(const std::filesystem::path& file, std::size_t max_bytes,
                              const char* kind) {
  FileText r = read_file_text(file, max_bytes);
  switch (r.status) {
    case FileText::Status::Ok:
      // r.text is a member, so a plain return would copy it and could lose the spare room reserved
      // for the parser.
      return std::move(r.text);
    case FileText::Status::Missing:
      // Missing has no error text of its own, so the message is made from kind, as in "a.json: no
      // such template".
      throw LoadError(file.string() + ": no such " + kind);
    case FileText::Status::Failed:
      break;
  }
  throw LoadError(file.string() + ": " + r.error);
}

JsonDocument parse_json_document(const std::string& text, const std::string& label, int max_depth) {
  JsonDocument doc;
  std::string error;
  if (!doc.parse(text, max_depth, error)) throw LoadError(label + ": " + error);
  return doc;
}

// The error is handed back for callers that want to carry on; parse_json_document throws for the
// same failure.
Json parse_json_text(const std::string& text, int max_depth, std::string& error) {
  JsonDocument doc;
  if (!doc.parse(text, max_depth, error)) return Json(Json::value_t::discarded);
  // to_json makes an owned value, which outlives the local document.
  return doc.root().to_json();
}

Json parse_json_text(const std::string& text, const std::string& label, int max_depth) {
  return parse_json_document(text, label, max_depth).root().to_json();
}

Json read_json_file(const std::filesystem::path& file, const DataLimits& limits) {
  return read_json_document(file, limits).root().to_json();
}

// Size and kind limits apply while reading, the depth limit while parsing; the path serves as the
// label in parse errors.
JsonDocument read_json_document(const std::filesystem::path& file, const DataLimits& limits) {
  return parse_json_document(read_regular_file(file, limits.max_bytes, limits.kind), file.string(),
                             limits.max_depth);
}

}  // namespace engine
