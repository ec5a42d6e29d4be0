// The address tree of the element store (see element_store.h): an unbalanced binary search
// tree by signed 32-bit key over element records. Insertion never rotates; when the tree gets
// taller than 126 it is rebuilt perfectly balanced, which is rare and keeps insertion simple.
// The recursion depth is bounded by that height for trees built by TreeInsert.
#include <cstdint>

#include "symbols/element_store.h"

namespace symbols {

namespace {

// The lock is released before the value is returned, so the recursive functions below hold no lock
// while they descend.
uint32_t Field32(ElementHandle n, int off) {
  uint8_t* p = LockElement(n);
  if (!p) return 0;
  uint32_t v = GetU32(p + off);
  UnlockElement(n);
  return v;
}

void SetField32(ElementHandle n, int off, uint32_t v) {
  if (uint8_t* p = LockElement(n)) {
    PutU32(p + off, v);
    UnlockElement(n);
  }
}

void SetHeightCount(ElementHandle n, int16_t height, int32_t count) {
  if (uint8_t* p = LockElement(n)) {
    PutU16(p + node::kHeight, static_cast<uint16_t>(height));
    PutU32(p + node::kCount, static_cast<uint32_t>(count));
    UnlockElement(n);
  }
}

// count = 1 + the children's counts, height = 1 + the taller child (an absent child is -1).
void UpdateFromChildren(ElementHandle n) {
  ElementHandle l = TreeLeft(n);
  ElementHandle r = TreeRight(n);
  int hl = l ? TreeHeight(l) : -1;
  int hr = r ? TreeHeight(r) : -1;
  int32_t cl = l ? TreeCount(l) : 0;
  int32_t cr = r ? TreeCount(r) : 0;
  // A leaf gets height 1 + -1 = 0 and count 1. The counts are added unsigned, so absurd stored
  // values wrap instead of overflowing a signed sum.
  SetHeightCount(n, static_cast<int16_t>(1 + (hl > hr ? hl : hr)), static_cast<int32_t>(1u + static_cast<uint32_t>(cl) + static_cast<uint32_t>(cr)));
}

// 1 inserted, 0 found (in *found), -1 a node could not be locked.
int InsertAt(ElementHandle* slot, ElementHandle n, int32_t key, ElementHandle* found) {
  ElementHandle cur = *slot;
  if (cur == 0) {
    uint8_t* p = LockElement(n);
    if (!p) return -1;
    // Offset 0 is also the element link, so an element in the tree cannot be part of a NextElement
    // chain at the same time.
    PutU32(p + node::kLeft, 0);
    PutU32(p + node::kRight, 0);
    PutU16(p + node::kHeight, 0);
    PutU32(p + node::kCount, 1);
    UnlockElement(n);
    *slot = n;
    return 1;
  }
  uint8_t* p = LockElement(cur);
  if (!p) return -1;
  auto ck = static_cast<int32_t>(GetU32(p + node::kKey));
  ElementHandle left = GetU32(p + node::kLeft);
  ElementHandle right = GetU32(p + node::kRight);
  UnlockElement(cur);
  if (ck == key) {
    *found = cur;
    return 0;
  }
  bool goLeft = ck > key;
  ElementHandle child = goLeft ? left : right;
  // child is a local copy of the link. When the recursion fills an empty slot it writes the new
  // handle there, and it must be stored back into cur before the height and count are recomputed.
  // With results 0 and -1 nothing in the tree is written.
  int r = InsertAt(&child, n, key, found);
  if (r == 1) {
    SetField32(cur, goLeft ? node::kLeft : node::kRight, child);
    UpdateFromChildren(cur);
  }
  return r;
}

struct Walk {
  TreeCallbackWithContext callback;
  void* context;
  uint32_t total = 0;  // wraps instead of overflowing
  bool stopped = false;
};

void WalkFrom(ElementHandle n, Walk& w) {
  if (n == 0 || w.stopped) return;
  // Both links are read before the callback runs, so the walk does not read n again afterwards.
  ElementHandle left = TreeLeft(n);
  ElementHandle right = TreeRight(n);
  WalkFrom(left, w);
  if (w.stopped) return;
  int32_t r = w.callback(n, w.context);
  // A positive result is added and the walk goes on; zero or a negative one ends it, with its
  // magnitude added. Results 1, 1, -5 give 7.
  if (r > 0) {
    w.total += static_cast<uint32_t>(r);
  } else {
    w.total -= static_cast<uint32_t>(r);
    w.stopped = true;
    return;
  }
  WalkFrom(right, w);
}

int32_t CallPlain(ElementHandle n, void* context) {
  // Here context is the plain callback itself, cast by the two-argument TreeWalk.
  return reinterpret_cast<TreeCallback>(context)(n);
}

// Chains the nodes in key order through their right-child fields.
void Flatten(ElementHandle n, ElementHandle& first, ElementHandle& last, int32_t& count) {
  if (n == 0) return;
  // Both links must be read first: n's right field is overwritten as soon as the next node in key
  // order is reached, inside the last call below.
  ElementHandle left = TreeLeft(n);
  ElementHandle right = TreeRight(n);
  Flatten(left, first, last, count);
  if (last != 0) {
    SetField32(last, node::kRight, n);
  } else {
    first = n;
  }
  last = n;
  ++count;
  Flatten(right, first, last, count);
}

ElementHandle Build(int32_t n, bool leftChild, ElementHandle& list) {
  if (n <= 0) return 0;
  // A right child or the root puts the larger half on the left, a left child mirrors that: 4 nodes
  // split 2 and 1, or 1 and 2. Five nodes split 3 and 1 instead of 2 and 2, which still gives
  // height 2.
  int32_t l = n / 2 + (n == 5 ? 1 : 0);
  if (leftChild) l = n - l - 1;
  ElementHandle left = Build(l, true, list);
  ElementHandle root = list;
  if (root == 0) return left;  // fewer nodes than counted: a damaged tree
  // The list runs through the right fields, so the cursor has to move on before root's right field
  // becomes a tree link. The left subtree is built first because each call takes its nodes from
  // the front of the list.
  list = TreeRight(root);
  SetField32(root, node::kLeft, left);
  ElementHandle right = Build(n - l - 1, false, list);
  SetField32(root, node::kRight, right);
  return root;
}

// The shape Build gives, over an array instead of a list.
ElementHandle BuildFrom(const ElementHandle* nodes, size_t n, bool leftChild) {
  if (n == 0) return 0;
  size_t l = n / 2 + (n == 5 ? 1 : 0);
  if (leftChild) l = n - l - 1;
  // With 7 nodes l is 3: nodes[3] is the root, 0 to 2 go left and 4 to 6 go right.
  ElementHandle root = nodes[l];
  ElementHandle left = BuildFrom(nodes, l, true);
  ElementHandle right = BuildFrom(nodes + l + 1, n - l - 1, false);
  if (uint8_t* p = LockElement(root)) {
    PutU32(p + node::kLeft, left);
    PutU32(p + node::kRight, right);
    UnlockElement(root);
  }
  return root;
}

}  // namespace

ElementHandle TreeBuild(const ElementHandle* nodes, size_t count) {
  if (!nodes || count == 0) return 0;
  ElementHandle root = BuildFrom(nodes, count, false);
  // BuildFrom sets links only; heights and counts are filled in once the whole shape stands.
  TreeRecount(root);
  return root;
}

ElementHandle TreeLeft(ElementHandle n) { return Field32(n, node::kLeft); }
ElementHandle TreeRight(ElementHandle n) { return Field32(n, node::kRight); }
int32_t TreeCount(ElementHandle n) { return static_cast<int32_t>(Field32(n, node::kCount)); }
int32_t TreeKey(ElementHandle n) { return static_cast<int32_t>(Field32(n, node::kKey)); }
void SetTreeKey(ElementHandle n, int32_t key) { SetField32(n, node::kKey, static_cast<uint32_t>(key)); }

int16_t TreeHeight(ElementHandle n) {
  uint8_t* p = LockElement(n);
  if (!p) return 0;
  auto h = static_cast<int16_t>(GetU16(p + node::kHeight));
  UnlockElement(n);
  return h;
}

// On a duplicate key *n is replaced by the node already in the tree, and the element passed in is
// neither linked nor freed.
int TreeInsert(ElementHandle* root, ElementHandle* n) {
  if (!root || !n || *n == 0) return -1;
  uint8_t* p = LockElement(*n);
  if (!p) return -1;
  auto key = static_cast<int32_t>(GetU32(p + node::kKey));
  UnlockElement(*n);
  ElementHandle found = 0;
  int r = InsertAt(root, *n, key, &found);
  if (r == 0) {
    *n = found;
    return 0;
  }
  // Ascending keys put into an empty tree form one long right branch: the 128th makes the height
  // 127 and triggers the rebuild, which brings it down to 7. The root handle may change here.
  if (r == 1 && TreeHeight(*root) > kTreeMaxHeight) *root = TreeRebalance(*root);
  return r;
}

ElementHandle TreeFind(ElementHandle root, int32_t key) {
  ElementHandle cur = root;
  while (cur != 0) {
    uint8_t* p = LockElement(cur);
    if (!p) return 0;
    auto ck = static_cast<int32_t>(GetU32(p + node::kKey));
    ElementHandle next = ck > key ? GetU32(p + node::kLeft) : GetU32(p + node::kRight);
    UnlockElement(cur);
    if (ck == key) return cur;
    cur = next;
  }
  return 0;
}

int32_t TreeWalk(ElementHandle root, TreeCallbackWithContext callback, void* context) {
  if (!callback) return 0;
  Walk w{callback, context};
  WalkFrom(root, w);
  return static_cast<int32_t>(w.total);
}

int32_t TreeWalk(ElementHandle root, TreeCallback callback) {
  if (!callback) return 0;
  return TreeWalk(root, CallPlain, reinterpret_cast<void*>(callback));
}

// Works in place: the nodes keep their handles, keys and other data, and only the tree fields are
// rewritten.
ElementHandle TreeRebalance(ElementHandle root) {
  if (root == 0) return 0;
  ElementHandle first = 0;
  ElementHandle last = 0;
  int32_t count = 0;
  Flatten(root, first, last, count);
  SetField32(last, node::kRight, 0);
  ElementHandle list = first;
  ElementHandle newRoot = Build(count, false, list);
  TreeRecount(newRoot);
  return newRoot;
}

void TreeRecount(ElementHandle root) {
  if (root == 0) return;
  // Children come first, because UpdateFromChildren reads their stored heights and counts.
  TreeRecount(TreeLeft(root));
  TreeRecount(TreeRight(root));
  UpdateFromChildren(root);
}

}  // namespace symbols
