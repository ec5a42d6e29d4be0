// The address tree: insertion without rotation, duplicates, the rebuild past height 126, the
// exact shape of a rebuild, the in-order walk with its stop rule, and the node layout.
#include <gtest/gtest.h>

#include <vector>

#include "platform/globalmem.h"
#include "symbols/element_store.h"

using namespace symbols;

namespace {

class ElementTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetElementStore();
    platform::ResetGlobalMem();
  }
  void TearDown() override {
    ResetElementStore();
    platform::ResetGlobalMem();
  }
  static ElementHandle Node(int32_t key) {
    ElementHandle n = NewElement(node::kMinRecordSize + 4);
    SetTreeKey(n, key);
    return n;
  }
  // Inserts fresh nodes with these keys; returns them in insertion order.
  static std::vector<ElementHandle> InsertKeys(ElementHandle* root, const std::vector<int32_t>& keys) {
    std::vector<ElementHandle> nodes;
    for (int32_t k : keys) {
      ElementHandle n = Node(k);
      EXPECT_EQ(TreeInsert(root, &n), 1) << k;
      nodes.push_back(n);
    }
    return nodes;
  }
};

std::vector<int32_t> g_visited;
int32_t Record(ElementHandle n) {
  g_visited.push_back(TreeKey(n));
  return 1;
}
int32_t StopAtOnce(ElementHandle n) {
  g_visited.push_back(TreeKey(n));
  return 0;
}
int32_t StopAtThree(ElementHandle n) {
  g_visited.push_back(TreeKey(n));
  return TreeKey(n) == 3 ? -5 : 2;
}

TEST_F(ElementTreeTest, InsertFindAndDuplicates) {
  ElementHandle root = 0;
  auto nodes = InsertKeys(&root, {50, 20, 80, -7, 30});
  EXPECT_EQ(root, nodes[0]);
  EXPECT_EQ(TreeLeft(root), nodes[1]);
  EXPECT_EQ(TreeRight(root), nodes[2]);
  EXPECT_EQ(TreeLeft(nodes[1]), nodes[3]);  // keys compare signed
  EXPECT_EQ(TreeRight(nodes[1]), nodes[4]);
  EXPECT_EQ(TreeCount(root), 5);
  EXPECT_EQ(TreeHeight(root), 2);
  EXPECT_EQ(TreeHeight(nodes[3]), 0);
  EXPECT_EQ(TreeFind(root, 30), nodes[4]);
  EXPECT_EQ(TreeFind(root, 31), 0u);

  ElementHandle dup = Node(20);
  ElementHandle asked = dup;
  EXPECT_EQ(TreeInsert(&root, &asked), 0);
  EXPECT_EQ(asked, nodes[1]);  // the existing node comes back
  EXPECT_EQ(TreeCount(root), 5);
  EXPECT_EQ(TreeLeft(dup), 0u);

  ElementHandle none = 0;
  EXPECT_EQ(TreeInsert(&root, &none), -1);
}

TEST_F(ElementTreeTest, AscendingKeysRebuildAtHeight127) {
  ElementHandle root = 0;
  std::vector<int32_t> keys;
  for (int32_t k = 1; k <= 127; ++k) keys.push_back(k);
  auto nodes = InsertKeys(&root, keys);
  EXPECT_EQ(root, nodes[0]);
  EXPECT_EQ(TreeHeight(root), 126);  // a list, not yet too tall
  EXPECT_EQ(TreeCount(root), 127);
  ElementHandle last = Node(128);
  EXPECT_EQ(TreeInsert(&root, &last), 1);
  EXPECT_EQ(TreeHeight(root), 7);
  EXPECT_EQ(TreeCount(root), 128);
  EXPECT_EQ(TreeKey(root), 65);  // 64 nodes to the left
  g_visited.clear();
  EXPECT_EQ(TreeWalk(root, Record), 128);
  for (int32_t k = 1; k <= 128; ++k) ASSERT_EQ(g_visited[static_cast<size_t>(k - 1)], k);
  for (int32_t k = 1; k <= 128; ++k) ASSERT_NE(TreeFind(root, k), 0u) << k;
}

TEST_F(ElementTreeTest, RebalanceShapes) {
  // Five nodes: the left part takes three and, as a left child, puts one on its own left.
  ElementHandle root = 0;
  auto n = InsertKeys(&root, {1, 2, 3, 4, 5});
  root = TreeRebalance(root);
  EXPECT_EQ(root, n[3]);
  EXPECT_EQ(TreeLeft(root), n[1]);
  EXPECT_EQ(TreeRight(root), n[4]);
  EXPECT_EQ(TreeLeft(n[1]), n[0]);
  EXPECT_EQ(TreeRight(n[1]), n[2]);
  EXPECT_EQ(TreeHeight(root), 2);
  EXPECT_EQ(TreeCount(root), 5);
  EXPECT_EQ(TreeCount(n[1]), 3);

  // Four nodes: two on the left, built as a left child with its single node on the right.
  ResetElementStore();
  root = 0;
  n = InsertKeys(&root, {4, 3, 2, 1});
  root = TreeRebalance(root);
  EXPECT_EQ(root, n[1]);  // key 3
  EXPECT_EQ(TreeLeft(root), n[3]);
  EXPECT_EQ(TreeRight(n[3]), n[2]);
  EXPECT_EQ(TreeLeft(n[3]), 0u);
  EXPECT_EQ(TreeRight(root), n[0]);
  EXPECT_EQ(TreeHeight(root), 2);
  EXPECT_EQ(TreeHeight(n[0]), 0);

  EXPECT_EQ(TreeRebalance(0), 0u);
}

TEST_F(ElementTreeTest, WalkStopsOnZeroOrLess) {
  ElementHandle root = 0;
  InsertKeys(&root, {4, 2, 6, 1, 3, 5, 7});
  g_visited.clear();
  EXPECT_EQ(TreeWalk(root, StopAtOnce), 0);
  EXPECT_EQ(g_visited, std::vector<int32_t>{1});
  g_visited.clear();
  EXPECT_EQ(TreeWalk(root, StopAtThree), 2 + 2 + 5);  // a result <= 0 adds its negation
  EXPECT_EQ(g_visited, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(TreeWalk(0, Record), 0);
}

TEST_F(ElementTreeTest, RecountAndNodeLayout) {
  ElementHandle root = 0;
  auto n = InsertKeys(&root, {10, 5});
  uint8_t* p = LockElement(n[0]);
  EXPECT_EQ(GetU32(p + node::kLeft), n[1]);
  EXPECT_EQ(GetU32(p + node::kRight), 0u);
  EXPECT_EQ(GetU16(p + node::kHeight), 1);
  EXPECT_EQ(GetU32(p + node::kCount), 2u);
  EXPECT_EQ(p[node::kKey], 10);
  EXPECT_EQ(GetU16(p + node::kSize), node::kMinRecordSize + 4);
  PutU16(p + node::kHeight, 99);
  PutU32(p + node::kCount, 99);
  UnlockElement(n[0]);
  TreeRecount(root);
  EXPECT_EQ(TreeHeight(root), 1);
  EXPECT_EQ(TreeCount(root), 2);
  SetTreeKey(n[1], -2);
  p = LockElement(n[1]);
  EXPECT_EQ(GetU32(p + node::kKey), 0xFFFFFFFEu);
  UnlockElement(n[1]);
}

}  // namespace
