// What a state read could not take as it stood: one line per device or field
// (a device left out, a value held within its range, a damaged element
// mended or dropped). Every line goes to the log; while a Collect lives on
// the reading thread its lines are kept in it too, so that the reader that
// opened it (the plug-in state's) can tell what its last read lost.
// Thread: any; a Collect gathers only the lines of its own thread. Owns
// nothing (a Collect writes into its caller's list).
#pragma once

#include <string>
#include <vector>

namespace VELMOR {

class ReadReport {
 public:
  // Logs the line and keeps it in every Collect open on this thread.
  static void Note(const std::string& line);

  class Collect {
   public:
    // Lines noted from now on are appended to `into` (and to the lists of
    // the Collects around this one) until this one goes.
    explicit Collect(std::vector<std::string>& into);
    ~Collect();
    Collect(const Collect&) = delete;
    Collect& operator=(const Collect&) = delete;

   private:
    friend class ReadReport;
    std::vector<std::string>& mInto;
    Collect* mOuter;
  };

  // After this many lines in the innermost Collect one more says that the
  // rest is not listed, and the rest is neither logged nor kept: a damaged
  // text can hold millions of damaged elements.
  static constexpr size_t kMaxLines = 200;
};

}  // namespace VELMOR
