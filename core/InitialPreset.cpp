// The built-in initial sound, element by element.
// Thread: any.
#include "core/InitialPreset.h"

#include "foundation/StringUtils.h"

namespace VELMOR {

namespace {

// One curve point in the curve text's form; attributes may be absent.
std::string PointText(const char* x, const char* y, const char* bx, const char* by, const char* fixedX,
                      const char* fixedY, const char* deleteable, const char* attributes) {
  // The numbers stay text from call to document, so no formatting or rounding can alter their
  // digits.
  std::string body = Tag("xperc", x) + Tag("yperc", y) + Tag("bxp", bx) + Tag("byp", by) + Tag("fixedx", fixedX) +
                     Tag("fixedy", fixedY) + Tag("deleteable", deleteable);
  // A null leaves the element out altogether instead of writing an empty one, as for the gain
  // points.
  if (attributes != nullptr) body += Tag("dblattri", attributes);
  return Tag("splinepoint", body);
}

// Works from the inside out: first the three point lists, then the state that holds them, the
// header, and last the document around both.
std::string Build() {
  std::string frequency;
  // Points are listed by rising x from 0 to 1. In each of the three curves the first and last have
  // fixedx 1 and deleteable 0, while those between have the opposite.
  frequency += PointText("0", "0.9810606060606061", "0.1181480949545124", "0.9748282628207627", "1", "0", "0",
                         "0|0|0|0|342.9012298583984375|107.6377677917480469");
  frequency += PointText("0.0110956492773641", "0.678030303030303", "0", "0.9999999568428807", "0", "0", "1",
                         "0|0|0|0|365.456817626953125|296.96136474609375");
  frequency += PointText("0.1162806767807117", "0.4356060606060606", "0", "0.9267476483300897", "0", "0", "1",
                         "0|0|0|0|518.9884033203125|487.652252197265625");
  frequency += PointText("0.1749590937426405", "0.2537878787878788", "1", "0", "0", "0", "1",
                         "0|0|0|0|604.6373291015625|630.67047119140625");
  frequency += PointText("0.7007472327262944", "0.1628787878787879", "0", "1", "0", "0", "1",
                         "0|0|0|0|1349.0784912109375|622.496917724609375");
  frequency += PointText("1", "0.1628787878787879", "0.5", "0.5", "1", "0", "0",
                         "0|0|0|0|1578.4149169921875|678.963226318359375");
  std::string gain;
  // This curve starts at about 0.76, reaches its highest point, 1, near x = 0.55 and ends at 0.
  gain += PointText("0", "0.764802873134613", "0", "1", "1", "0", "0", nullptr);
  gain += PointText("0.0975829281369059", "0.2154899537563324", "0.5717949500450721", "0.9736842131680726", "0", "0",
                    "1", nullptr);
  gain += PointText("0.2610011737584901", "0.5074473023414612", "0.450738984017055", "0", "0", "0", "1", nullptr);
  gain += PointText("0.5467583023446317", "1", "0.7489668077983431", "0", "0", "0", "1", nullptr);
  gain += PointText("0.8509260022003269", "0.8009957671165466", "0.7028092172620299", "0.3216608450137732", "0", "0",
                    "1", nullptr);
  gain += PointText("1", "0", "0.5", "0.5", "1", "0", "0", nullptr);
  std::string eq;
  // Both ends sit at 0.5 and are fixed in x and y, unlike the ends of the other two curves, which
  // are fixed in x only.
  eq += PointText("0", "0.5", "0.5", "0.5", "1", "1", "0", nullptr);
  eq += PointText("0.4738822835357883", "0.3984555602073669", "0.5", "0.5", "0", "0", "1",
                  "3|294.5560072474284539|2.4924563036106586|1|-6.0926675796508789|0");
  eq += PointText("1", "0.5", "0.5", "0.5", "1", "1", "0", nullptr);
  // All three curves use the same PointChain element, so only the element around it tells them
  // apart.
  const std::string state = Tag("KBStartNote", "5") + Tag("PhaseStartPerc", "1") + Tag("PhaseStartInverted", "0") +
                            Tag("ViewLoopLength", Tag("SLMOD", "1 / 16|0")) + Tag("RootNote", "D0 ") +
                            Tag("EQIsOn", "1") + Tag("FrequencySplineChain", Tag("PointChain", frequency)) +
                            Tag("GainSplineChain", Tag("PointChain", gain)) +
                            Tag("EQSplineChain", Tag("PointChain", eq));
  const std::string header = Tag("PresetVersion", "0") + Tag("PresetAuthor", "Velmor") +
                             Tag("PresetTags", "clicky balanced") + Tag("PresetDate", "Factory Preset");
  return Tag("VelmorPreset", Tag("PresetHeader", header) + Tag("PresetPlugState", state));
}

}  // namespace

const std::string& InitialPresetText() {
  // Built on the first call and kept until the program ends. C++ makes other threads wait while a
  // local static is being initialised, so callers need no lock and share one unchanging string.
  static const std::string text = Build();
  return text;
}

}  // namespace VELMOR
