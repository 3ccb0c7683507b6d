// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The database file read in place, for queries that need a few of its bytes:
// one analysis reads some thirty, an optimal line a few hundred, so opening
// the file costs microseconds where packing it into THuf costs a tenth of a
// second. The system keeps the pages read cached for the next process. Scans
// of the whole file map it instead.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "database/stores.h"

namespace zv {

// A whole file's bytes, mapped read-only for as long as the object lives.
class MappedFile {
 public:
  enum class Access {
    Sequential,  // one pass from start to end: read ahead
    // A few scattered bytes. MappedFile maps the file and reads only the pages
    // touched; MappedStore does not map it at all but reads each byte when it
    // is asked for, as a page fault costs more than a read on some systems
    // (ten times as much on the machine this was measured on).
    Random,
    Everything,  // most of the file, in any order: map every cached page at once
  };

  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Empty on success, otherwise what failed with the system's reason. A file
  // that is not there sets Missing(); anything but a regular file is refused
  // without waiting on it (a FIFO would block an ordinary open).
  std::string Open(const std::filesystem::path& file, Access access);

  bool Missing() const { return missing_; }
  const uint8_t* Data() const { return static_cast<const uint8_t*>(data_); }
  std::size_t Size() const { return size_; }

  // A mapped file cut short is no longer there to read past its new end:
  // the system would end the program with SIGBUS, in whichever thread read
  // it. Instead, from the first such read on, every byte of the mapping
  // reads 0 and Changed() is true: what was made of the bytes must be thrown
  // away. So with a part of the file the disk cannot deliver.
  bool Changed() const;
  // What happened, for the user: the file's size now, or the read error.
  std::string DescribeChange() const;

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  bool missing_ = false;
  std::filesystem::path file_;
  int watchSlot_ = -1;  // where the SIGBUS handler finds the mapping; -1: not watched
};

// The distances straight from the file, mapped or read byte by byte, with
// THuf's lookup. The file must have exactly one byte per placement; its bytes
// are checked as they are read: one above 31 reads 0, and the first such byte
// is kept for the caller to report once the query is done. So is a byte that
// cannot be read (the file shortened while in use, an input/output error).
class MappedStore {
 public:
  MappedStore() = default;
  MappedStore(const MappedStore&) = delete;
  MappedStore& operator=(const MappedStore&) = delete;
  ~MappedStore();

  // found, fileSize and readError as THuf::LoadFromFile reports them, except
  // that anything but a regular file is only a readError. The file is mapped
  // or kept open only when it is found, readable and of the right size.
  LoadResult Open(const std::filesystem::path& fileName, MappedFile::Access access = MappedFile::Access::Random);
  bool IsOpen() const {
    return fd_ >= 0 || (file_.Data() != nullptr && file_.Size() == static_cast<std::size_t>(PositionCount));
  }

  int GetValue(int32_t index) const {
    const uint8_t value = fd_ >= 0 ? ReadByte(index) : file_.Data()[static_cast<std::size_t>(index)];
    if (value > MaxPackedDistance) [[unlikely]]
      return NoteDamage(index, value);
    return value;
  }

  // values[k] = GetValue(indices[k]) for k in 0..n-1, damage noted as those
  // calls would note it; when the file is not mapped, indices near each
  // other are read with one system call.
  void GetValues(const int32_t* indices, std::size_t n, int* values) const;

  // Asks for the byte of an index to be brought near ahead of GetValue; does
  // nothing unless the file is mapped.
  void Prefetch(int32_t index) const {
    if (file_.Data() != nullptr) __builtin_prefetch(file_.Data() + index);
  }

  // The file's bytes, one per placement in index order; nullptr when opened
  // for Access::Random.
  const uint8_t* Bytes() const { return file_.Data(); }

  bool Damaged() const { return firstDamagedIndex_ >= 0 || !readError_.empty() || file_.Changed(); }
  // The mapped file was cut short or could not be read while in use: every
  // byte read 0 from then on (see MappedFile::Changed).
  bool Changed() const { return file_.Changed(); }
  // "the database is damaged: ..." for the first damaged byte read, or what
  // failed when reading; empty when nothing was wrong.
  std::string DescribeDamage() const;

 private:
  // Each span of the file GetValues reads at once is at most this long.
  static constexpr std::size_t SpanBytes = 4096;

  int NoteDamage(int32_t index, uint8_t value) const;
  uint8_t ReadByte(int32_t index) const;  // 0 when it fails, which is noted
  void NoteReadError(int32_t index, bool fileEnds, int error) const;

  MappedFile file_;
  int fd_ = -1;  // open for Access::Random
  std::filesystem::path fileName_;
  mutable std::string readError_;
  mutable int64_t firstDamagedIndex_ = -1;
  mutable int firstDamagedValue_ = 0;
};

}  // namespace zv
