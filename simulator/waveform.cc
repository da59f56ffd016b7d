#include "simulator/waveform.hh"

#include <algorithm>
#include <cmath>

#include "simulator/interpreter.hh"

namespace brimo::sim {

namespace {

using What = WaveStep::What;

uint64_t high_ns(uint8_t duty) {
  return uint64_t(duty) * kPwmCycleNs / 255;
}

uint64_t note_ns(const SoundNote& n) {
  return uint64_t(n.units) * kSoundUnitNs;
}

// How long a tone holds each level, or a noise its bits.
uint64_t note_step_ns(uint8_t note) {
  return note < 128 ? uint64_t(128 - note) * kToneStepNs : uint64_t(256 - note) * kToneStepNs;
}

bool same_pin(const WaveStep& a, const WaveStep& b) {
  return a.output == b.output && a.floating == b.floating && (a.floating || a.level == b.level);
}

// The noise's shift register starts afresh with each note; each step the
// pin takes the bit it shifts out.
constexpr uint16_t kNoiseSeed = 0xACE1;

}  // namespace

uint64_t Waveform::end_ns() const {
  switch (kind) {
    case WaveKind::Pwm:
      return start_ns + uint64_t(cycles) * kPwmCycleNs;
    case WaveKind::Sound: {
      uint64_t t = start_ns;
      for (const SoundNote& n : notes) t += note_ns(n);
      return t;
    }
    case WaveKind::SerialOut:
    case WaveKind::SerialIn:
      return start_ns + serial_byte_ns(mode);
  }
  return start_ns;
}

uint16_t charge_after_cycle(uint16_t millivolts, uint8_t duty) {
  static const double kShare = 1.0 - std::exp(-double(kPwmCycleNs) / double(kChargeTimeConstantNs));
  const double target = double(duty) * kSupplyMillivolts / 255.0;
  const double v = millivolts + (target - millivolts) * kShare;
  return uint16_t(std::lround(std::clamp(v, 0.0, double(kSupplyMillivolts))));
}

WaveSteps::WaveSteps(const Waveform& wave) : wave_(wave), active_(true) {
  note_count_ = uint32_t(std::min(wave.notes.size(), notes_.size()));
  std::copy_n(wave.notes.begin(), note_count_, notes_.begin());
  end_ns_ = wave.end_ns();
  // A copy of this object would point into the original's notes.
  wave_.notes = {};
  part_start_ = wave_.start_ns;
  noise_ = kNoiseSeed;
}

// The cursor: for PWM `index_` is the cycle and `sub_` 0 its rise, 1 its
// fall, 2 its end; for SOUND `index_` is the note and `sub_` 0 its mark,
// then 1 + j its j-th pin step; for a byte `index_` is the bit and `sub_` 0
// its mark, 1 its level.
bool WaveSteps::peek(WaveStep& s) const {
  s = WaveStep{};
  switch (wave_.kind) {
    case WaveKind::Pwm: {
      if (index_ >= wave_.cycles) return false;
      const uint64_t cycle = part_start_;
      s.output = true;
      if (sub_ == 0) {
        s.at_ns = cycle;
        s.level = wave_.duty > 0;
      } else if (sub_ == 1) {
        s.at_ns = cycle + high_ns(wave_.duty);
        s.level = false;
      } else {
        s.what = What::Cycle;
        s.at_ns = cycle + kPwmCycleNs;
        s.value = wave_.duty;
      }
      return true;
    }
    case WaveKind::Sound: {
      if (index_ >= note_count_) return false;
      const SoundNote& n = notes_[index_];
      if (sub_ == 0) {
        s.what = What::Value;
        s.at_ns = part_start_;
        s.value = n.note;
        return true;
      }
      const uint64_t j = sub_ - 1;
      s.output = true;
      if (n.note == 0) {
        s.at_ns = part_start_;
        s.level = false;
      } else {
        s.at_ns = part_start_ + j * note_step_ns(n.note);
        s.level = n.note < 128 ? j % 2 == 0 : (noise_ & 1) != 0;
      }
      return true;
    }
    case WaveKind::SerialOut:
    case WaveKind::SerialIn: {
      if (index_ >= uint32_t(kBitsPerByte)) return false;
      const int k = int(index_);
      s.at_ns = wave_.start_ns + serial_bit_ns(wave_.mode, k);
      if (sub_ == 0) {
        s.what = k == 0 ? What::Value : What::ValueEnd;
        s.value = wave_.byte;
        return true;
      }
      const bool mark = k == 0 ? false : k == kBitsPerByte - 1 ? true : (wave_.byte >> (k - 1)) & 1;
      s.level = line_level(wave_.mode, mark);
      if (wave_.kind == WaveKind::SerialIn) return true;
      s.output = !(open_mode(wave_.mode) && mark);
      s.floating = !s.output;
      return true;
    }
  }
  return false;
}

void WaveSteps::advance() {
  switch (wave_.kind) {
    case WaveKind::Pwm:
      // A duty of 0 or 255 has no fall, and without pin steps a cycle has
      // only its end.
      if (sub_ == 0 && (!pin_steps_ || wave_.duty == 0 || wave_.duty == 255)) {
        sub_ = 2;
      } else if (sub_ < 2) {
        ++sub_;
      } else {
        ++index_;
        sub_ = pin_steps_ ? 0 : 2;
        part_start_ += kPwmCycleNs;
      }
      return;
    case WaveKind::Sound: {
      const SoundNote& n = notes_[index_];
      const uint64_t note_end = part_start_ + note_ns(n);
      if (sub_ > 0 && n.note >= 128) noise_ = random_step(noise_);
      ++sub_;
      // The note is over when its next step would begin at its end (a
      // silence has one step), or at once when pin steps are not wanted.
      const bool over =
          !pin_steps_ || (n.note == 0 && sub_ > 1) ||
          (n.note != 0 && sub_ > 1 && part_start_ + (sub_ - 1) * note_step_ns(n.note) >= note_end);
      if (over) {
        part_start_ = note_end;
        noise_ = kNoiseSeed;
        sub_ = 0;
        ++index_;
      }
      // A note of no time plays nothing.
      while (sub_ == 0 && index_ < note_count_ && notes_[index_].units == 0) ++index_;
      return;
    }
    case WaveKind::SerialOut:
    case WaveKind::SerialIn:
      if (sub_ == 0 && pin_steps_) {
        sub_ = 1;
      } else {
        ++index_;
        // Only the first and the stop bit carry a mark.
        sub_ = index_ == 0 || index_ == uint32_t(kBitsPerByte - 1) ? 0 : 1;
        if (!pin_steps_) {
          index_ = index_ < uint32_t(kBitsPerByte - 1) ? uint32_t(kBitsPerByte - 1)
                                                       : uint32_t(kBitsPerByte);
          sub_ = 0;
        }
      }
      return;
  }
}

bool WaveSteps::next(uint64_t until_ns, WaveStep& step) {
  if (!active_) return false;
  // Notes of no time at the start are skipped as later ones are.
  if (wave_.kind == WaveKind::Sound && index_ == 0 && sub_ == 0)
    while (index_ < note_count_ && notes_[index_].units == 0) ++index_;
  for (;;) {
    WaveStep s;
    if (!peek(s)) {
      active_ = false;
      return false;
    }
    if (s.at_ns > until_ns) return false;
    advance();
    if (s.what == What::Pin) {
      if (!pin_steps_ || (have_last_ && same_pin(s, last_pin_))) continue;
      last_pin_ = s;
      have_last_ = true;
    }
    step = s;
    return true;
  }
}

}  // namespace brimo::sim
