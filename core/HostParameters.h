// HostParameters: what the plug-in instance's core uses of the host's
// parameters: the parameters themselves (the six the core declares and
// reads), an edit of the plug-in's own sent to the host as the editor sends
// one, the notice that all of them changed after a commit, and the early
// idle tick a finished render asks for. The plug-in base's API layer
// (ikit::IKitAPIBase) is one; a core without a host has none.
// Thread: ui, except HostParam (any thread: the values are atomic) and the
// call that IdleTickSoon returns (any thread).
#pragma once

#include <functional>

#include "foundation/IParam.h"

namespace VELMOR {

class HostParameters {
 public:
  virtual ~HostParameters() = default;
  virtual int HostParamCount() const = 0;
  // Null outside 0 .. HostParamCount() - 1.
  virtual ikit::IParam* HostParam(int index) const = 0;
  // The value, set from the plug-in's side: stored and told to the host.
  virtual void SetHostParam(int index, double normalized) = 0;
  // The same as an edit of the editor's (the plug-in hears of it too).
  virtual void SendHostParam(int index, double normalized) = 0;
  // Every parameter's value to the host as one group edit.
  virtual void InformHostOfAllParameters() = 0;
  // A call any thread may make to have the next idle tick run at once;
  // empty while there is no idle timer.
  virtual std::function<void()> IdleTickSoon() const = 0;
};

}  // namespace VELMOR
