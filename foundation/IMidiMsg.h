// MIDI and system-exclusive messages as they pass between host, audio thread
// and editor: ikit::IMidiMsg (offset + three bytes) and ikit::ISysEx (offset,
// size and a borrowed data pointer).
// Thread: any (plain values). ISysEx does not own its data.
#pragma once

#include <cstdint>

namespace ikit {

struct IMidiMsg {
  enum EStatus : uint8_t {
    kNoteOff = 0x80,
    kNoteOn = 0x90,
    kPolyAftertouch = 0xA0,
    kControlChange = 0xB0,
    kProgramChange = 0xC0,
    kChannelAftertouch = 0xD0,
    kPitchWheel = 0xE0,
  };

  int32_t mOffset = 0;  // samples from the start of the block
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  constexpr IMidiMsg() noexcept = default;
  constexpr IMidiMsg(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) noexcept
      : mOffset(offset), mStatus(status), mData1(data1), mData2(data2) {}

  // The status kind without the channel (0x80..0xE0).
  constexpr int StatusMsg() const noexcept { return mStatus & 0xF0; }
  constexpr int Channel() const noexcept { return mStatus & 0x0F; }
  constexpr int NoteNumber() const noexcept { return mData1; }
  constexpr int Velocity() const noexcept { return mData2; }
  constexpr bool IsNoteOn() const noexcept { return StatusMsg() == kNoteOn; }
  constexpr bool IsNoteOff() const noexcept { return StatusMsg() == kNoteOff; }
};

struct ISysEx {
  int32_t mOffset = 0;              // samples from the start of the block
  int32_t mSize = 0;                // bytes at mData
  const uint8_t* mData = nullptr;   // borrowed; may be null

  constexpr ISysEx() noexcept = default;
  constexpr ISysEx(int32_t offset, const uint8_t* data, int32_t size) noexcept
      : mOffset(offset), mSize(size), mData(data) {}
};

}  // namespace ikit
