// The register image, its descriptor table and state machine; see register_model.h.
// Registers are reached only by name or by row, so the image layout and the table are the
// one place that knows where a register lives (the condition codes share bytes with PK,
// the bank nibbles of X, Y and Z live in K, and A, B and the flag groups overlap others).
#include "target/register_model.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "cpu16/disasm.h"
#include "target/detect_hooks.h"
#include "target/port_link.h"
#include "target/target_memory.h"
#include "target/target_messages.h"

namespace target {

// Holds a host copy of the target's registers and moves it to and from the board.
// EnsureRegistersRead fills a stale image once the target is in background mode, accessors find
// fields through the descriptor rows, and FlushRegisters writes changes back as far as imageState
// demands, then marks the image stale. Rows may share bits, so a state set on one can spread to
// others. Pending changes must be flushed before the target runs. The byte positions in the table
// depend on the layout checked here.
static_assert(std::endian::native == std::endian::little, "the image is read as little-endian fields");
static_assert(offsetof(RegisterImage, pk) == 2 && offsetof(RegisterImage, sp) == 4);
static_assert(offsetof(RegisterImage, sk) == 6 && offsetof(RegisterImage, ccr) == 8);
static_assert(offsetof(RegisterImage, k) == 10 && offsetof(RegisterImage, iz) == 12);
static_assert(offsetof(RegisterImage, d) == 20 && offsetof(RegisterImage, amLow) == 26);
static_assert(offsetof(RegisterImage, amHigh) == 28 && offsetof(RegisterImage, sl) == 32);
static_assert(offsetof(RegisterImage, xyMask) == 34 && sizeof(RegisterImage) >= 38);

namespace {

constexpr uint8_t L = kRegFlagListed;
constexpr uint8_t B = kRegFlagBinary;

// Columns are position, mask, width, continued, flags, state and name. A split register takes two
// adjacent rows of the same name, low part first, because HasSecondRow compares neighbouring
// names. PC and SP must stay rows 0 and 1, which ReadCpuRegisters addresses by number. The last
// flag belongs on the final row, since it ends the name search.
constexpr RegisterDescriptor kRows[kRegisterRows] = {
    {0, 0x000FFFFF, 20, 0, L, 0, "PC"},
    {4, 0x000FFFFF, 20, 0, L, 0, "SP"},
    {2, 0x0000000F, 4, 1, 0, 0, "CCR"},
    {8, 0x00000FFF, 12, 0, B, 0, "CCR"},
    {10, 0x0000FFFF, 16, 0, L, 0, "K"},
    {12, 0x0000FFFF, 20, 1, L, 0, "Z"},
    {10, 0x0000000F, 20, 0, 0, 0, "Z"},
    {14, 0x0000FFFF, 20, 1, L, 0, "Y"},
    {10, 0x000000F0, 20, 0, 0, 0, "Y"},
    {16, 0x0000FFFF, 20, 1, L, 0, "X"},
    {10, 0x00000F00, 20, 0, 0, 0, "X"},
    {18, 0x0000FFFF, 16, 0, L, 0, "E"},
    {20, 0x0000FFFF, 16, 0, L, 0, "D"},
    {9, 0x0000000F, 4, 0, B | L, 0, "SMHE"},
    {8, 0x000000F0, 4, 0, B | L, 0, "NZVC"},
    {8, 0x0000000F, 4, 0, B | L, 0, "IP-SM"},
    {20, 0x0000FF00, 8, 0, L, 0, "A"},
    {20, 0x000000FF, 8, 0, L, 0, "B"},
    {22, 0x0000FFFF, 16, 0, L, 0, "HR"},
    {24, 0x0000FFFF, 16, 0, L, 0, "IR"},
    {28, 0x000FFFFF, 20, 0, L, 0, "AM:MSB"},
    {26, 0x0000FFFF, 16, 0, L, 0, "AM:LSB"},
    {32, 0x00000001, 1, 0, B | L, 0, "SL"},
    {34, 0x0000FFFF, 16, 0, L | kRegFlagLast, 0, "XM/YM"},
};

constexpr uint16_t kBreakOpcodeWord = 0x37A6;
constexpr uint32_t kPipelineOffset = 6;
constexpr uint16_t kCmdRegistersChanged = 650;

RegisterModelState g_model;

uint32_t RawAt(const RegisterImage& image, uint16_t position) {
  uint32_t raw = 0;
  // Copying bytes allows odd positions such as 9. Four bytes are taken whatever the field's size,
  // so position 34 reaches byte 37, which the tail fields provide.
  std::memcpy(&raw, reinterpret_cast<const uint8_t*>(&image) + position, sizeof raw);
  return raw;
}

void StoreAt(RegisterImage& image, uint16_t position, uint32_t raw) {
  // Overwrites four whole bytes, neighbouring fields included, so raw must be built from what
  // RawAt returned for the same position.
  std::memcpy(reinterpret_cast<uint8_t*>(&image) + position, &raw, sizeof raw);
}

// An empty mask gives 0, because countr_zero would give 32 and a 32-bit value must not be shifted
// that far.
int LowBit(uint32_t mask) { return mask ? std::countr_zero(mask) : 0; }
// Width of the run of one bits that starts at the mask's lowest set bit.
int LowOnes(uint32_t mask) { return mask ? std::countr_one(mask >> LowBit(mask)) : 0; }

uint32_t FieldOf(const RegisterImage& image, int row) {
  const RegisterDescriptor& d = g_model.rows[row];
  // With D at 0x1234, row A has mask 0xFF00 and gives 0x12.
  return (RawAt(image, d.position) & d.mask) >> LowBit(d.mask);
}

// The masks of two rows at most 3 bytes apart, aligned on the lower position; false when
// the rows are further apart.
bool AlignedMasks(int a, int b, uint64_t* ma, uint64_t* mb) {
  const RegisterDescriptor& ra = g_model.rows[a];
  const RegisterDescriptor& rb = g_model.rows[b];
  int distance = ra.position - rb.position;
  // Masks are four bytes wide, so rows four or more bytes apart cannot share a bit.
  if (distance < -3 || distance > 3) return false;
  // Example: CCR at position 8 and SMHE at 9 are aligned on 8, which moves the SMHE mask from 0x0F
  // to 0xF00, inside CCR's 0xFFF.
  uint16_t base = ra.position < rb.position ? ra.position : rb.position;
  *ma = static_cast<uint64_t>(ra.mask) << (8 * (ra.position - base));
  *mb = static_cast<uint64_t>(rb.mask) << (8 * (rb.position - base));
  return true;
}

// A new state spreads to the rows that share its bits (an invalid D makes A and B invalid),
// but never over a row that shows a change.
void SetRowState(int row, uint8_t state) {
  g_model.rows[row].state = state;
  for (int other = 0; other < kRegisterRows; ++other) {
    if (other == row) continue;
    RegisterDescriptor& o = g_model.rows[other];
    if (o.state == state || o.state == kRegStateChanged) continue;
    uint64_t mine = 0;
    uint64_t theirs = 0;
    // One shared bit is enough here, unlike in MarkRowKnown, which asks for full cover.
    if (AlignedMasks(row, other, &mine, &theirs) && (mine & theirs)) o.state = state;
  }
}

// A row that became known makes known only the rows whose bits it holds entirely: a new D
// makes A and B known, a new A does not make D known.
void MarkRowKnown(int row) {
  g_model.rows[row].state = kRegStateValid;
  for (int other = 0; other < kRegisterRows; ++other) {
    if (other == row) continue;
    RegisterDescriptor& o = g_model.rows[other];
    if (o.state != kRegStateInvalid) continue;
    uint64_t mine = 0;
    uint64_t theirs = 0;
    // A known K thus makes the bank rows of X, Y and Z known too, as their nibbles lie inside it.
    if (AlignedMasks(row, other, &mine, &theirs) && (theirs & ~mine) == 0) o.state = kRegStateValid;
  }
}

// The rows are copied in on first use, so the model works before any reset.
void EnsureTable() {
  if (!g_model.rows[0].name) ResetRegisterModel();
}

int FindRow(const char* name) {
  EnsureTable();
  if (!name) return -1;
  for (int row = 0; row < kRegisterRows; ++row) {
    // The first match wins, so for a split register this is the row with the low part.
    if (std::strcmp(g_model.rows[row].name, name) == 0) return row;
    if (g_model.rows[row].flags & kRegFlagLast) break;
  }
  return -1;
}

bool HasSecondRow(int row) {
  return row + 1 < kRegisterRows && !(g_model.rows[row].flags & kRegFlagLast) &&
         std::strcmp(g_model.rows[row].name, g_model.rows[row + 1].name) == 0;
}

int WriteRow(int row, uint32_t value, int invalid) {
  if (invalid) {
    // The value is dropped and the image keeps its old bits; only the state tells that they are
    // not current.
    SetRowState(row, kRegStateInvalid);
    return 0;
  }
  int changed = PutRegisterField(row, value);
  // A value the user (or a reset vector) gives is known, whatever the last read said.
  if (g_model.rows[row].state == kRegStateInvalid) MarkRowKnown(row);
  return changed;
}

void ComputeAddressRegisters() {
  // GetRegister joins the bank nibble to X, Y and Z, giving 20-bit addresses.
  g_model.addressRegisters[0] = static_cast<uint32_t>(GetRegister("X"));
  g_model.addressRegisters[1] = static_cast<uint32_t>(GetRegister("Y"));
  g_model.addressRegisters[2] = static_cast<uint32_t>(GetRegister("Z"));
  g_model.addressRegisters[3] = static_cast<uint32_t>(GetRegister("E")) & 0xFFFF;
  // The top nibble of K is the page for E, moved to address bits 19-16: K 0x1234 gives 0x10000.
  g_model.addressRegisters[4] = ((static_cast<uint32_t>(GetRegister("K")) >> 12) & 0xF) << 16;
  const uint32_t* a = g_model.addressRegisters;
  cpu16::SetDisasmAddressRegisters(a[0], a[1], a[2], a[3], a[4]);
}

void SetPkPc(uint32_t address) {
  g_model.image.pc = static_cast<uint16_t>(address);
  // The upper half of the byte is kept. The changed flag is not set here, so the pipeline
  // corrections do not pass for a user's change; SetPC adds it.
  g_model.image.pk = static_cast<uint8_t>((g_model.image.pk & 0xF0) | ((address >> 16) & 0x0F));
}

// The pointer block has the layout of the image's first 8 bytes.
BdmPointers PointersOf(const RegisterImage& image) {
  BdmPointers p;
  p.pc = image.pc;
  p.pk = image.pk;
  p.sp = image.sp;
  p.sk = image.sk;
  return p;
}

void TakePointers(RegisterImage& image, const BdmPointers& p) {
  image.pc = p.pc;
  image.pk = p.pk;
  image.sp = p.sp;
  image.sk = p.sk;
}

}  // namespace

RegisterModelState& RegisterModel() { return g_model; }

void ResetRegisterModel() {
  g_model = RegisterModelState{};
  // The table's state column is 0, so all rows start invalid until a read or a write makes them
  // known.
  for (int row = 0; row < kRegisterRows; ++row) g_model.rows[row] = kRows[row];
}

int ReadCpuRegisters() {
  EnsureTable();
  uint16_t w[kRegisterWords] = {};
  uint8_t valid[kRegisterWords];
  for (uint8_t& v : valid) v = 1;
  // Saved before anything is overwritten, as the comparison at the end needs the values of the
  // previous stop.
  g_model.previous = g_model.image;
  // Also clears the changed marks of the last stop; SetRowState does not spread over a changed
  // row, so old marks would hide a failed read.
  for (RegisterDescriptor& row : g_model.rows) row.state = kRegStateValid;

  if (BdmReadRegisters(w, valid) != 0) {
    // The closing answers were wrong: nothing of this read can be trusted.
    for (uint8_t& v : valid) v = 0;
  }
  auto bad = [&](int i) { return valid[i] ? 0 : 1; };
  // The CCR word is split: its low nibble lands in pk, the other twelve bits in ccr. 0xF321 stores
  // 1 and 0xF32.
  SetRegister("CCR", w[kRegCcr], 0, bad(kRegCcr));
  SetRegister("K", w[kRegK], 0, bad(kRegK));
  // An index register counts as known only when both its own word and K, which holds its bank
  // nibble, arrived.
  SetRegister("Z", w[kRegIz], w[kRegK] & 0xF, bad(kRegIz) | bad(kRegK));
  SetRegister("Y", w[kRegIy], (w[kRegK] >> 4) & 0xF, bad(kRegIy) | bad(kRegK));
  SetRegister("X", w[kRegIx], (w[kRegK] >> 8) & 0xF, bad(kRegIx) | bad(kRegK));
  SetRegister("E", w[kRegE], 0, bad(kRegE));
  SetRegister("D", w[kRegD], 0, bad(kRegD));
  SetRegister("HR", w[kRegHr], 0, bad(kRegHr));
  SetRegister("IR", w[kRegIr], 0, bad(kRegIr));
  SetRegister("AM:LSB", w[kRegAmLow], 0, bad(kRegAmLow));
  // One word carries two registers: AM bits 35-32 in its low nibble and SL in bit 15.
  // WriteCpuRegisters packs it the same way.
  SetRegister("AM:MSB", w[kRegAmMid], w[kRegSlAmHigh] & 0xF, bad(kRegAmMid) | bad(kRegSlAmHigh));
  SetRegister("XM/YM", w[kRegXyMask], 0, bad(kRegXyMask));
  SetRegister("SL", (w[kRegSlAmHigh] >> 15) & 1, 0, bad(kRegSlAmHigh));

  // Started from the image, so a pointer field that the read does not fill keeps its present
  // value.
  BdmPointers pointers = PointersOf(g_model.image);
  bool pointersFailed = BdmReadPcSp(&pointers) != 0;
  TakePointers(g_model.image, pointers);

  ComputeAddressRegisters();

  // The mask makes the subtraction wrap within 20 bits: 0x00002 becomes 0xFFFFC.
  SetPkPc((GetPC() - kPipelineOffset) & 0xFFFFF);
  g_model.image.sk &= static_cast<uint8_t>(~kPointersChanged);

  int movedBack = 0;
  uint32_t pc = GetPC();
  // Below 2 there is no earlier opcode word, and the subtraction would wrap.
  if (pc > 1) {
    uint32_t candidate = pc - 2;
    uint16_t word = 0;
    // Both must agree: a stop breakpoint is set there and memory holds the break opcode. A PC of
    // 0x1002 is then shown as 0x1000.
    if (IsStopBreakpointHook(candidate) && ReadTargetWord(kSpaceProgram, candidate, &word) &&
        word == kBreakOpcodeWord) {
      SetPkPc(candidate);
      movedBack = 1;
    }
  }

  uint8_t pointerState = pointersFailed ? kRegStateInvalid : kRegStateValid;
  // Set after the register words because a failed CCR word also marks the PC invalid through the
  // shared PK nibble. The pointer read has the final say on the PC, while CCR stays invalid
  // through its second row.
  SetRowState(0, pointerState);
  SetRowState(1, pointerState);

  for (int row = 0; row < kRegisterRows; ++row) {
    if (g_model.rows[row].state == kRegStateInvalid) continue;
    if (FieldOf(g_model.image, row) != FieldOf(g_model.previous, row)) {
      // Set directly rather than through SetRowState, since each row compares its own bits. D
      // going from 0x1234 to 0x1299 marks D and B, but not A.
      g_model.rows[row].state = kRegStateChanged;
    }
  }
  return movedBack;
}

int WriteCpuRegisters(int pointersOnly) {
  // Undoes the shift made on reading, with the same 20-bit wrap. The image's PC stays in this form
  // on return, so the caller must mark the image stale or move the PC back, as FlushRegisters
  // does.
  SetPkPc((GetPC() + kPipelineOffset) & 0xFFFFF);
  g_model.image.sk &= static_cast<uint8_t>(~kPointersChanged);
  BdmPointers pointers = PointersOf(g_model.image);
  const bool pointersWritten = BdmWritePcSp(&pointers) == 0;
  // A failed pointer write does not stop the full write below; its failure is only added to the
  // result.
  if (pointersOnly) return pointersWritten ? 1 : 0;

  auto reg = [](const char* name) { return static_cast<uint32_t>(GetRegister(name)); };
  uint32_t amHigh = reg("AM:MSB");
  // The casts cut X, Y and Z to 16 bits because their bank nibbles travel in K: Z 0x31234 is sent
  // as 0x1234, and its 3 is the lowest nibble of K.
  uint16_t w[kRegisterWords] = {
      static_cast<uint16_t>(reg("CCR")), static_cast<uint16_t>(reg("K")),
      static_cast<uint16_t>(reg("Z")),   static_cast<uint16_t>(reg("Y")),
      static_cast<uint16_t>(reg("X")),   static_cast<uint16_t>(reg("E")),
      static_cast<uint16_t>(reg("D")),   static_cast<uint16_t>(reg("HR")),
      static_cast<uint16_t>(reg("IR")),  static_cast<uint16_t>(reg("AM:LSB")),
      static_cast<uint16_t>(amHigh),     static_cast<uint16_t>((reg("SL") << 15) | (amHigh >> 16)),
      static_cast<uint16_t>(reg("XM/YM")),
  };
  return BdmWriteRegisters(w) == 0 && pointersWritten ? 1 : 0;
}

int EnsureRegistersRead() {
  // The result is also 0 when the image was already read, so 0 does not mean that the registers
  // are unavailable.
  if (g_model.imageState != kImageStale || !TargetInBdm()) return 0;
  // Storing the values has marked the image modified, and this replaces that state. A PC moved
  // back onto a breakpoint differs from the target's, so the pointers must be written at the next
  // flush.
  g_model.imageState = ReadCpuRegisters() ? kImagePointersChanged : kImageClean;
  return g_model.imageState;
}

int FlushRegisters() {
  uint8_t state = g_model.imageState;
  if ((state == kImageModified || state == kImagePointersChanged) && TargetInBdm()) {
    if (!WriteCpuRegisters(state == kImagePointersChanged)) {
      // Not written: the values the user set stay in the image, in their own form (the
      // write left the PC as the pipeline shows it), for the next attempt.
      SetPkPc((GetPC() - kPipelineOffset) & 0xFFFFF);
      g_model.image.sk |= kPointersChanged;
      return 0;
    }
  }
  // The image cannot be used further after a write: its PC is in pipeline form, and the target may
  // run on.
  g_model.imageState = kImageStale;
  return 1;
}

void RefreshRegisters() {
  FlushRegisters();
  // After a failed flush the state is not stale, so this reads nothing and the user's values
  // survive.
  EnsureRegistersRead();
}

// Pending changes are given up without being written.
void InvalidateRegisters() { g_model.imageState = kImageStale; }

void SetRegisterState(uint8_t state) {
  // A change of the pointers alone must not lower a modified image, or the flush would leave out
  // the other registers.
  if (state == kImagePointersChanged && g_model.imageState == kImageModified) return;
  g_model.imageState = state;
}

uint8_t GetRegisterState() { return g_model.imageState; }

uint32_t GetPC() {
  return static_cast<uint32_t>(g_model.image.pk & 0x0F) << 16 | g_model.image.pc;
}

void SetPC(uint32_t address) {
  SetPkPc(address);
  // The image state is not touched, so a caller that wants the PC written must set it too, as
  // SetPcInImage does.
  g_model.image.sk |= kPointersChanged;
}

void SetPcInImage(uint32_t address, int refresh) {
  SetRegisterState(kImagePointersChanged);
  SetPC(address);
  if (refresh) TargetBroadcast(kCmdRegistersChanged);
}

uint32_t GetSP() {
  return static_cast<uint32_t>(g_model.image.sk & 0x0F) << 16 | g_model.image.sp;
}

void SetSP(uint16_t sp, uint8_t sk) {
  g_model.image.sp = sp;
  // Bits 7-5 are kept, SK is replaced and the changed flag in bit 4 is set. As with SetPC, the
  // image state is left to the caller.
  g_model.image.sk = static_cast<uint8_t>((g_model.image.sk & 0xE0) | (sk & 0x0F) | kPointersChanged);
}

int32_t GetRegister(const char* name) {
  int row = FindRow(name);
  // No register is wider than 20 bits, so -1 cannot be mistaken for a value.
  if (row < 0) return -1;
  uint32_t value = FieldOf(g_model.image, row);
  // The second row goes directly above the bits of the first: iz 0x1234 with bank nibble 3 gives
  // 0x31234.
  if (HasSecondRow(row)) value |= FieldOf(g_model.image, row + 1) << LowOnes(g_model.rows[row].mask);
  return static_cast<int32_t>(value);
}

int SetRegister(const char* name, uint16_t low, uint16_t high, int invalid) {
  int row = FindRow(name);
  if (row < 0) return 0;
  uint32_t value = static_cast<uint32_t>(high) << 16 | low;
  int result = WriteRow(row, value, invalid);
  if (HasSecondRow(row)) {
    // Drops the bits that the first row took, leaving the rest for the second: 16 for an index
    // register, 4 for CCR.
    value >>= LowOnes(g_model.rows[row].mask);
    result = WriteRow(row + 1, value, invalid);
  }
  return result;
}

int RegisterIsValid(const char* name) {
  int row = FindRow(name);
  if (row < 0 || g_model.rows[row].state == kRegStateInvalid) return 0;
  if (HasSecondRow(row) && g_model.rows[row + 1].state == kRegStateInvalid) return 0;
  return 1;
}

RegisterImage* GetRegBuf(int previous) { return previous ? &g_model.previous : &g_model.image; }

uint32_t GetRegisterField(int previous, int row) {
  EnsureTable();
  if (row < 0 || row >= kRegisterRows) return 0;
  return FieldOf(*GetRegBuf(previous), row);
}

int PutRegisterField(int row, uint32_t value) {
  EnsureTable();
  if (row < 0 || row >= kRegisterRows) return 0;
  RegisterImage* image = GetRegBuf(0);
  if (!image) {
    TargetCaptionBox("Internal Error", "GetRegBuf() failed");
    return 0;
  }
  const RegisterDescriptor& d = g_model.rows[row];
  uint32_t raw = RawAt(*image, d.position);
  // Bits outside the mask survive and a value too large is cut: writing 0x1FF to B stores 0xFF and
  // leaves A alone.
  uint32_t updated = (raw & ~d.mask) | ((value << LowBit(d.mask)) & d.mask);
  StoreAt(*image, d.position, updated);
  // Set even when the value is the same, so the next flush writes the whole register set.
  g_model.imageState = kImageModified;
  return updated != raw ? 1 : 0;
}

const RegisterDescriptor* GetRegisterTable() {
  EnsureTable();
  return g_model.rows;
}

int CountListedRegisters() {
  EnsureTable();
  // Counted once and kept; ResetRegisterModel sets it back to -1.
  if (g_model.listedCount < 0) {
    int count = 0;
    for (const RegisterDescriptor& row : g_model.rows) {
      if (row.flags & kRegFlagListed) ++count;
    }
    g_model.listedCount = count;
  }
  return g_model.listedCount;
}

uint32_t GetAddressRegister(int index) {
  if (index < 0 || index >= kAddressRegisters) return 0;
  // These values date from the last register read; later changes by name do not update them.
  return g_model.addressRegisters[index];
}

int LoadResetVector() {
  // Zero-filled, so bytes that a short read does not deliver count as 0.
  uint8_t v[8] = {};
  int got = ReadTargetBlock(kSpaceProgram, 0, v, sizeof v);
  // The vector is big-endian, with the bank nibbles first. Bytes 01 23 04 00 7F FE 12 34 give PC
  // 0x30400, SP 0x27FFE and Z 0x11234.
  SetPC(static_cast<uint32_t>(v[1] & 0x0F) << 16 | static_cast<uint32_t>(v[2] << 8 | v[3]));
  SetSP(static_cast<uint16_t>(v[4] << 8 | v[5]), static_cast<uint8_t>(v[1] >> 4));
  // Z is marked invalid when no byte was read; otherwise this write also marks the image modified,
  // so the new PC and SP are flushed with it.
  SetRegister("Z", static_cast<uint16_t>(v[6] << 8 | v[7]), v[0] & 0x0F, got == 0);
  return got;
}

}  // namespace target
