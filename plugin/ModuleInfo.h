// The text of a VST 3 bundle's Contents/Resources/moduleinfo.json, which lets
// a host learn the bundle's classes without loading its library: built from
// the same factory and class records that the factory answers with.
// Thread: any (pure). Owns nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/vst3/VstBase.h"

namespace ikit {

// JSON (no trailing commas): "Name" (the module's name), "Version" (the
// first class's version), "Factory Info" (vendor, URL, e-mail and the three
// flags), and "Classes", each with its id as 32 upper-case hex digits of its
// 16 bytes in order, category, name, vendor (the factory's when the class
// names none), version, SDK version, the sub-categories split at '|', class
// flags, cardinality and no snapshots.
std::string ModuleInfoJson(std::string_view moduleName, const Steinberg::PFactoryInfo& factory,
                           std::span<const Steinberg::PClassInfo2> classes);

}  // namespace ikit
