#include "byte_source.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "hour_record.h"

namespace records {
namespace {

constexpr std::string_view kZipMagic{"PK\x03\x04", 4};
constexpr std::size_t kArchiveBlock = 1 << 16;

}  // namespace

ByteSource::ByteSource(const std::string& path) {
  if (path == "-") {
    name_ = "(standaardinvoer)";
    file_.fd = STDIN_FILENO;
  } else {
    name_ = path;
    file_.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file_.fd < 0) {
      throw InputError(name_, 0, "", std::string("kan niet openen: ") + std::strerror(errno));
    }
    file_.owned = true;
  }
  struct stat status {};
  if (::fstat(file_.fd, &status) == 0 && S_ISREG(status.st_mode)) {
    size_ = static_cast<std::uint64_t>(status.st_size);
  }

  peeked_.resize(kZipMagic.size());
  std::size_t got = 0;
  while (got < peeked_.size()) {
    const std::size_t n = ReadFile(std::span(peeked_).subspan(got));
    if (n == 0) break;
    got += n;
  }
  peeked_.resize(got);
  peekedUsed_ = 0;
  if (std::string_view(peeked_.data(), peeked_.size()) == kZipMagic) OpenArchive();
}

ByteSource::~ByteSource() = default;

ByteSource::File::~File() {
  if (owned) ::close(fd);
}

void ByteSource::ArchiveFree::operator()(archive* a) const { archive_read_free(a); }

std::size_t ByteSource::ReadRaw(std::span<char> into) {
  if (peekedUsed_ < peeked_.size()) {
    const std::size_t n = std::min(into.size(), peeked_.size() - peekedUsed_);
    std::copy_n(peeked_.data() + peekedUsed_, n, into.data());
    peekedUsed_ += n;
    return n;
  }
  return ReadFile(into);
}

std::size_t ByteSource::ReadFile(std::span<char> into) {
  while (true) {
    const ssize_t n = ::read(file_.fd, into.data(), into.size());
    if (n >= 0) {
      rawRead_ += static_cast<std::uint64_t>(n);
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      throw InputError(name_, 0, "", std::string("kan niet lezen: ") + std::strerror(errno));
    }
  }
}

// libarchive's C code must not be unwound through: a read error of the file
// itself is kept and thrown again once libarchive has returned.
long long ByteSource::ReadForArchive(archive* a, void* self, const void** block) {
  auto* source = static_cast<ByteSource*>(self);
  *block = source->archiveBlock_.data();
  try {
    return static_cast<long long>(source->ReadRaw(source->archiveBlock_));
  } catch (const InputError& error) {
    source->readError_ = error.what();
    archive_set_error(a, EIO, "%s", error.what());
    return -1;
  }
}

void ByteSource::OpenArchive() {
  archiveBlock_.resize(kArchiveBlock);
  archive_.reset(archive_read_new());
  if (archive_ == nullptr) throw InputError(name_, 0, "", "geen geheugen voor het zip-archief");
  archive_read_support_format_zip(archive_.get());
  if (archive_read_open(archive_.get(), this, nullptr,
                        [](archive* a, void* self, const void** block) -> la_ssize_t {
                          return static_cast<la_ssize_t>(ReadForArchive(a, self, block));
                        },
                        nullptr) != ARCHIVE_OK) {
    ArchiveFailed();
  }
  archive_entry* entry = nullptr;
  while (true) {
    const int status = archive_read_next_header(archive_.get(), &entry);
    if (status == ARCHIVE_EOF) throw InputError(name_, 0, "", "het zip-archief bevat geen bestand");
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) ArchiveFailed();
    if (archive_entry_filetype(entry) == AE_IFREG) return;
  }
}

void ByteSource::ArchiveFailed() {
  if (!readError_.empty()) throw InputError(readError_);
  const char* why = archive_error_string(archive_.get());
  throw InputError(name_, 0, "",
                   std::string("beschadigd zip-archief: ") + (why != nullptr ? why : "onbekende fout"));
}

std::size_t ByteSource::Read(std::span<char> into) {
  if (archive_ == nullptr) return ReadRaw(into);
  const la_ssize_t n = archive_read_data(archive_.get(), into.data(), into.size());
  if (n < 0) ArchiveFailed();
  return static_cast<std::size_t>(n);
}

std::optional<std::uint64_t> ByteSource::Size() const {
  if (size_ == 0 || archive_) return std::nullopt;
  return size_;
}

std::optional<double> ByteSource::Progress() const {
  if (size_ == 0) return std::nullopt;
  return std::min(1.0, static_cast<double>(rawRead_) / static_cast<double>(size_));
}

}  // namespace records
