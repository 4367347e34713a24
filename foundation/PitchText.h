// Pitch, note, cent and time texts: conversions between frequencies, MIDI note numbers,
// note names, cent amounts and times, and the editor's texts for them.
// Thread: any (pure; SamplesToMs reads the process-wide sample rate). Owns nothing.
// MIDI note 60 is C4; note 9 sounds at A4 / 32.
#pragma once

#include <string>

namespace VELMOR {

// 12 log2(frequency / (a4 / 32)) + 9; fractional notes allowed.
double FrequencyToNote(double frequency, double a4);

// Note name (letters c..b, h for b, "#" raises, first number the octave, a second number
// after "+" or "-" the cents) as a note number: "C4" 60, "C#3" 49, "E1 +12" 28.12, "g" 19.
// Never fails; a text without a letter has pitch class 0.
double NoteNameToNumber(const std::string& text);

// Format 0 "A4", 1 the cents alone ("+12", "" for 0), 2 and above "A4 +12" ("A4 " for 0).
// A non-finite note gives the empty text.
std::string NoteNumberToName(double note, int format);

// Pitch classes 1, 3, 6, 8, 10 of the rounded note; false for a non-finite note.
bool IsBlackKey(double note);

// 1200 log2(1 / ratio), rounded to 2 decimals.
double RatioToCents(double ratio);

// "+2 , 50 Cents", "-0 , 50 Cents", "+1 , 1 Cent", "+1 ", "0 ".
std::string CentsToText(double cents);

// The inverse of CentsToText: "a , b Cents" gives a + b / 100, with the sign of a (a
// written "-0" included); one number gives it, none gives 0.
double TextToSemitones(const std::string& text);

// samples / (sample rate / 1000) at the process-wide sample rate; 0 while no positive
// sample rate is known, so the result is always finite.
double SamplesToMs(double samples);

// Unit codes: 0 milliseconds, 1 seconds, 2 minutes, 3 hours. (65250, 2, 0) gives
// "01:05.250", (3723000, 3, 1) "01:02:03", (1500, 0, 0) "1500". A non-finite time counts as 0.
std::string MsToTimeText(double ms, int largestUnit, int smallestUnit);

} // namespace VELMOR
