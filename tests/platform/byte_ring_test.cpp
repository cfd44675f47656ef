// The line's queues: order kept across the ring's end, overflow dropped,
// and an emptied queue that lies in one piece again for the next write.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/line/byte_ring.h"

namespace vek::platform {
namespace {

std::string Drain(ByteRing<8>& ring) {
  std::string out;
  while (!ring.Empty()) out += static_cast<char>(ring.Pop());
  return out;
}

TEST(ByteRing, KeepsOrderAcrossItsEndAndDropsWhatDoesNotFit) {
  ByteRing<8> ring;
  const uint8_t abc[] = {'a', 'b', 'c', 'd', 'e'};
  ring.Push(abc, 5);
  EXPECT_EQ(ring.Pop(), 'a');
  EXPECT_EQ(ring.Pop(), 'b');
  const uint8_t more[] = {'1', '2', '3', '4', '5', '6', '7'};
  ring.Push(more, 7);  // room for five: the last two are dropped
  EXPECT_EQ(ring.Free(), 0u);
  ring.Push('x');
  EXPECT_EQ(Drain(ring), "cde12345");
}

TEST(ByteRing, AnEmptiedRingTakesAFullQueueInOnePiece) {
  ByteRing<8> ring;
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  ring.Push(bytes, 5);
  std::size_t n = 0;
  ring.FrontRun(n);
  ring.Drop(n);
  ring.Push(bytes, 8);
  const uint8_t* front = ring.FrontRun(n);
  EXPECT_EQ(n, 8u) << "a full queue after an emptying would need two writes";
  EXPECT_EQ(front[7], 8);
  ring.Drop(3);
  ring.Push(bytes, 3);  // wraps: the queue is now in two pieces
  ring.FrontRun(n);
  EXPECT_EQ(n, 5u);
  ring.Drop(5);
  ring.FrontRun(n);
  EXPECT_EQ(n, 3u);
  // Emptied one byte at a time, too.
  ring.Pop(), ring.Pop(), ring.Pop();
  ring.Push(bytes, 8);
  ring.FrontRun(n);
  EXPECT_EQ(n, 8u);
}

}  // namespace
}  // namespace vek::platform
