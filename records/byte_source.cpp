#include "byte_source.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "hour_record.h"
#include "system_error.h"

namespace records {
namespace {

constexpr std::string_view kZipMagic{"PK\x03\x04", 4};
constexpr std::size_t kArchiveBlock = 1 << 16;

// Standard input once it turned out to be an archive: kept in memory for
// the process, since it can be read only once and its members may be read
// several times.
int gKeptStandardInput = -1;

}  // namespace

ByteSource::ByteSource(const std::string& path, const std::string& member,
                       const std::string& inputName)
    : path_(path) {
  if (path == "-") {
    name_ = inputName.empty() ? "(standaardinvoer)" : inputName;
    file_.fd = STDIN_FILENO;
    if (gKeptStandardInput >= 0) OpenKeptStandardInput();
  } else {
    name_ = path;
    file_.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file_.fd < 0) {
      throw InputError(name_, 0, "", "kan niet openen: " + care::SystemErrorText(errno));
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
  if (std::string_view(peeked_.data(), peeked_.size()) == kZipMagic) {
    if (::lseek(file_.fd, 0, SEEK_SET) != 0) {
      KeepStandardInput();
    } else if (path == "-") {
      // A file on standard input: each member's source opens it anew.
      gKeptStandardInput = ::dup(file_.fd);
    }
    peeked_.clear();
    rawRead_ = 0;
    OpenArchive(member);
  } else if (!member.empty()) {
    throw InputError(name_, 0, "", "is geen zip-archief");
  }
}

ByteSource::~ByteSource() = default;

ByteSource::File::~File() {
  if (owned) ::close(fd);
}

void ByteSource::ArchiveFree::operator()(archive* a) const { archive_read_free(a); }

// Copies the rest of an input that cannot seek (standard input, a named
// pipe), after the peeked bytes, into memory.
void ByteSource::KeepStandardInput() {
  const int kept = ::memfd_create("dagwaarde-invoer", MFD_CLOEXEC);
  if (kept < 0) throw InputError(name_, 0, "", "kan niet lezen: " + care::SystemErrorText(errno));
  std::vector<char> block(kArchiveBlock);
  std::size_t got = peeked_.size();
  std::copy(peeked_.begin(), peeked_.end(), block.begin());
  while (true) {
    for (std::size_t written = 0; written < got;) {
      const ssize_t n = ::write(kept, block.data() + written, got - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = errno;
        ::close(kept);
        throw InputError(name_, 0, "", "kan niet lezen: " + care::SystemErrorText(error));
      }
      written += static_cast<std::size_t>(n);
    }
    got = ReadFile(block);
    if (got == 0) break;
  }
  if (path_ == "-") {
    gKeptStandardInput = kept;
    OpenKeptStandardInput();
  } else {
    file_.fd = kept;  // a named pipe: readable once, like standard input
  }
  file_.owned = true;
  ::lseek(file_.fd, 0, SEEK_SET);
  size_ = static_cast<std::uint64_t>(::lseek(kept, 0, SEEK_END));
}

// Opened anew, with a position of its own: several sources may read it.
void ByteSource::OpenKeptStandardInput() {
  const std::string kept = "/proc/self/fd/" + std::to_string(gKeptStandardInput);
  file_.fd = ::open(kept.c_str(), O_RDONLY | O_CLOEXEC);
  if (file_.fd < 0) throw InputError(name_, 0, "", "kan niet lezen: " + care::SystemErrorText(errno));
  file_.owned = true;
}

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
      throw InputError(name_, 0, "", "kan niet lezen: " + care::SystemErrorText(errno));
    }
  }
}

// libarchive's C code must not be unwound through: a read error of the file
// itself is kept and thrown again once libarchive has returned.
long long ByteSource::ReadForArchive(archive* a, void* self, const void** block) {
  auto* source = static_cast<ByteSource*>(self);
  *block = source->archiveBlock_.data();
  try {
    return static_cast<long long>(source->ReadFile(source->archiveBlock_));
  } catch (const InputError& error) {
    source->readError_ = error.what();
    archive_set_error(a, EIO, "%s", error.what());
    return -1;
  }
}

long long ByteSource::SeekForArchive(archive* /*a*/, void* self, long long offset, int whence) {
  auto* source = static_cast<ByteSource*>(self);
  const off_t at = ::lseek(source->file_.fd, static_cast<off_t>(offset), whence);
  if (at >= 0) source->rawRead_ = static_cast<std::uint64_t>(at);
  return at;
}

// The archive from its start, read through its central directory, so that
// skipping a member costs nothing.
void ByteSource::StartArchive() {
  if (::lseek(file_.fd, 0, SEEK_SET) != 0) ArchiveFailed();
  rawRead_ = 0;
  archive_.reset(archive_read_new());
  if (archive_ == nullptr) throw InputError(name_, 0, "", "geen geheugen voor het zip-archief");
  archive_read_support_format_zip_seekable(archive_.get());
  archive_read_set_callback_data(archive_.get(), this);
  archive_read_set_read_callback(archive_.get(), [](archive* a, void* self, const void** block) {
    return static_cast<la_ssize_t>(ReadForArchive(a, self, block));
  });
  archive_read_set_seek_callback(archive_.get(),
                                 [](archive* a, void* self, la_int64_t offset, int whence) {
                                   return static_cast<la_int64_t>(
                                       SeekForArchive(a, self, offset, whence));
                                 });
  if (archive_read_open1(archive_.get()) != ARCHIVE_OK) ArchiveFailed();
}

void ByteSource::OpenArchive(const std::string& member) {
  archiveBlock_.resize(kArchiveBlock);
  archive_entry* entry = nullptr;
  StartArchive();
  while (true) {
    const int status = archive_read_next_header(archive_.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) ArchiveFailed();
    if (archive_entry_filetype(entry) == AE_IFREG) members_.emplace_back(archive_entry_pathname(entry));
  }
  if (members_.empty()) throw InputError(name_, 0, "", "het zip-archief bevat geen bestand");
  std::sort(members_.begin(), members_.end());
  const std::string& wanted = member.empty() ? members_.front() : member;
  if (std::find(members_.begin(), members_.end(), wanted) == members_.end()) {
    throw InputError(name_, 0, "", "het zip-archief bevat geen " + wanted);
  }
  if (members_.size() > 1) name_ += " (" + wanted + ")";
  StartArchive();
  while (true) {
    const int status = archive_read_next_header(archive_.get(), &entry);
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) ArchiveFailed();
    if (archive_entry_filetype(entry) == AE_IFREG && wanted == archive_entry_pathname(entry)) return;
  }
}

// libarchive's own texts are English and technical; the file is damaged
// either way.
void ByteSource::ArchiveFailed() {
  if (!readError_.empty()) throw InputError(readError_);
  throw InputError(name_, 0, "", "beschadigd of afgebroken zip-archief");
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
