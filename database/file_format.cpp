#include "database/file_format.h"

#include <sstream>

namespace zv {

std::filesystem::path DatabasePath(const std::filesystem::path& baseDir) {
  return baseDir / std::filesystem::path(
                       std::u8string(reinterpret_cast<const char8_t*>(DataFileName.data()), DataFileName.size()));
}

std::string DescribeLoadProblems(const LoadResult& r) {
  std::ostringstream text;
  if (!r.readError.empty()) text << r.readError << '\n';
  if (r.Incomplete())
    text << "the database is incomplete: " << r.fileSize << " bytes instead of " << PositionCount
         << "; the missing distances read 0\n";
  if (r.TooLong())
    text << "the database file is too long: " << r.fileSize << " bytes instead of " << PositionCount
         << "; the bytes past the last placement are ignored\n";
  if (r.Damaged())
    text << "the database is damaged: " << r.damagedCount << " byte(s) above " << MaxPackedDistance
         << ", the first at offset " << r.firstDamagedIndex << " (value " << r.firstDamagedValue
         << "); those distances read 0\n";
  return text.str();
}

}  // namespace zv
