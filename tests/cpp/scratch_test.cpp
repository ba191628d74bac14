// The scratch list's growth: an element of the list itself may be appended,
// also at the moment the buffer grows and frees its old storage (ASan sees a
// read of the freed buffer).
#include <gtest/gtest.h>

#include "util/arena.h"

namespace tether {
namespace {

TEST(Scratch, AppendsItsOwnElementsWhileGrowing) {
  Scratch<uint64_t> list;
  list.push_back(7);
  for (int i = 0; i < 40; ++i) list.push_back(list[list.size() - 1]);
  ASSERT_EQ(list.size(), 41u);
  for (uint64_t value : list) EXPECT_EQ(value, 7u);

  Scratch<uint64_t> runs;
  runs.push_back(1);
  for (int i = 0; i < 6; ++i) runs.append(runs.data(), runs.size());
  ASSERT_EQ(runs.size(), 64u);
  for (uint64_t value : runs) EXPECT_EQ(value, 1u);
}

}  // namespace
}  // namespace tether
