// The bytes of an hourly record: a file, or standard input for "-". A .zip
// archive, recognised by its first bytes, is read through: its bytes are
// those of one file in it, the one named, or else the first by name. An
// archive on standard input is first kept in memory, so that its members
// can be read in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct archive;

namespace records {

class ByteSource {
 public:
  // Throws InputError when the file cannot be opened, is a damaged .zip, or
  // has no member of that name.
  // `inputName` names standard input in messages, "(standaardinvoer)" when
  // empty.
  explicit ByteSource(const std::string& path, const std::string& member = {},
                      const std::string& inputName = {});
  ~ByteSource();
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // Fills the front of `into` and returns how many bytes it wrote; 0 at the
  // end. Throws InputError on a read error or a damaged archive.
  std::size_t Read(std::span<char> into);

  // The name errors use: the path, or "(standaardinvoer)"; a member of an
  // archive as "archief.zip (lid.txt)".
  [[nodiscard]] const std::string& Name() const { return name_; }

  // The names of an archive's files, in name order; empty for a plain file.
  [[nodiscard]] const std::vector<std::string>& Members() const { return members_; }

  // Share of the file read so far, 0 to 1; unknown for a pipe.
  [[nodiscard]] std::optional<double> Progress() const;

  // How many bytes there are to read, where known: a plain file's size.
  [[nodiscard]] std::optional<std::uint64_t> Size() const;

 private:
  std::size_t ReadRaw(std::span<char> into);  // the peeked bytes first, then the file
  std::size_t ReadFile(std::span<char> into);
  void KeepStandardInput();
  void OpenKeptStandardInput();
  void OpenArchive(const std::string& member);
  void StartArchive();
  [[noreturn]] void ArchiveFailed();
  static long long ReadForArchive(archive*, void* self, const void** block);
  static long long SeekForArchive(archive*, void* self, long long offset, int whence);

  // Closes the file it opened (not standard input), also when the
  // constructor fails half way.
  struct File {
    int fd = -1;
    bool owned = false;
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();
  };
  struct ArchiveFree {
    void operator()(archive* a) const;
  };

  std::string path_;
  std::string name_;
  File file_;
  std::uint64_t size_ = 0;  // 0: not a regular file
  std::uint64_t rawRead_ = 0;
  std::vector<char> peeked_;  // the first bytes, read to recognise an archive
  std::size_t peekedUsed_ = 0;
  std::unique_ptr<archive, ArchiveFree> archive_;
  std::vector<std::string> members_;
  std::vector<char> archiveBlock_;
  std::string readError_;  // a read error met inside libarchive
};

}  // namespace records
