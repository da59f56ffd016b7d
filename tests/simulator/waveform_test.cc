// The steps of a waveform: a walk through SOUND's notes keeps its own copy
// of them, so a copy of the walk plays the same notes after the one it was
// copied from has moved on to another waveform (a trace copies the walk of
// each SOUND it is handed).
#include "simulator/waveform.hh"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "simulator/processor.hh"

namespace brimo::sim {
namespace {

struct Edge {
  uint64_t at_ns;
  bool level;
  friend bool operator==(const Edge&, const Edge&) = default;
};

std::vector<Edge> pin_edges(WaveSteps steps) {
  std::vector<Edge> out;
  WaveStep step;
  while (steps.next(kNeverNs, step))
    if (step.what == WaveStep::What::Pin) out.push_back({step.at_ns, step.level});
  return out;
}

Waveform sound(std::span<const SoundNote> notes) {
  Waveform w;
  w.kind = WaveKind::Sound;
  w.pin = 4;
  w.notes = notes;
  return w;
}

TEST(WaveSteps, ACopyPlaysItsOwnNotes) {
  // Note 126: each level 100 us; a unit of 12 ms is 120 levels.
  std::array<SoundNote, 1> tone = {{{126, 1}}};
  WaveSteps walk{sound(tone)};
  const WaveSteps copy = walk;
  // The notes change where the caller kept them, and the walk takes a
  // silence.
  tone[0] = {0, 2};
  const std::array<SoundNote, 1> silence = {{{0, 3}}};
  walk = WaveSteps(sound(silence));
  EXPECT_EQ(copy.end_ns(), 12'000'000u);
  const std::vector<Edge> edges = pin_edges(copy);
  ASSERT_EQ(edges.size(), 120u);
  for (size_t i = 0; i < edges.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(edges[i], (Edge{i * 100'000, i % 2 == 0}));
  }
  EXPECT_EQ(pin_edges(walk), (std::vector<Edge>{{0, false}}));
}

}  // namespace
}  // namespace brimo::sim
