// The read report: log lines kept by the collection open on the thread.
// Thread: any.
#include "foundation/ReadReport.h"

#include "foundation/Logger.h"

namespace VELMOR {
namespace {

thread_local ReadReport::Collect* gInnermost = nullptr;
const std::string kMoreLines = "[Thumpkin] further damage of this read is not listed";

}  // namespace

ReadReport::Collect::Collect(std::vector<std::string>& into) : mInto(into), mOuter(gInnermost) { gInnermost = this; }

ReadReport::Collect::~Collect() { gInnermost = mOuter; }

void ReadReport::Note(const std::string& line) {
  Collect* const inner = gInnermost;
  const size_t kept = inner != nullptr ? inner->mInto.size() : 0;
  if (kept > kMaxLines) return;  // the line that says so is there
  const std::string& said = kept == kMaxLines ? kMoreLines : line;
  Logger::Log(said);
  for (Collect* c = inner; c != nullptr; c = c->mOuter) c->mInto.push_back(said);
}

}  // namespace VELMOR
