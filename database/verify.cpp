#include "database/verify.h"

namespace zv {

VerifyReport VerifyDistances(const uint8_t*, uint64_t, const VerifyOptions&) {
  VerifyReport report;
  report.faults.push_back("verification is not written yet");
  report.faultCount = 1;
  return report;
}

}  // namespace zv
