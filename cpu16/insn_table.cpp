// The CPU16 instruction table and its lookups by code and by mnemonic. The rows are the
// single source of mnemonics, codes and operand classes; the comment after each row is its
// index, which other code and the tests refer to. Deliberately nothing else: formatting is
// the disassembler's, encoding the assembler's, decoding of forms cpu16/decode.cpp's.
#include "cpu16/insn_table.h"

namespace cpu16 {

// Maps opcodes and mnemonics to row indexes of one constant table. LookupEntryForCode first
// searches for the exact code through FindEntryByCode; if that fails, LookupFamily rewrites the
// code to the one its row is stored under and searches again. FindEntryByMnemonic walks the rows
// in order from a given start, so a mnemonic with several rows can be enumerated. From index 4 on,
// rows must stay in ascending code order, and among equal codes the name to be printed comes
// first. Inserting a row shifts the indexes that callers get and use.
const InstructionEntry InstructionTable[kInstructionCount] = {
    {"INCD", 0xFC01, 0},  // 0
    {"DECD", 0xFCFF, 0},  // 1
    {"CLV", 0xFDFF, 0},  // 2
    {"CLC", 0xFEFF, 0},  // 3
    {"COM", 0x0000, kClassByteRmw},  // 4
    {"DEC", 0x0001, kClassByteRmw},  // 5
    {"NEG", 0x0002, kClassByteRmw},  // 6
    {"INC", 0x0003, kClassByteRmw},  // 7
    {"ASL", 0x0004, kClassByteRmw},  // 8
    {"LSL", 0x0004, kClassByteRmw},  // 9
    {"CLR", 0x0005, kClassByteRmw},  // 10
    {"TST", 0x0006, kClassByteRmw},  // 11
    {"BCLR", 0x0008, kClassSpecial | kClassJumpBit | kClassMask8},  // 12
    {"BSET", 0x0009, kClassSpecial | kClassJumpBit | kClassMask8},  // 13
    {"BRCLR", 0x000A, kClassSpecial | kClassWordRmw | kClassMask8 | kClassBranch},  // 14
    {"BRSET", 0x000B, kClassSpecial | kClassWordRmw | kClassMask8 | kClassBranch},  // 15
    {"ROL", 0x000C, kClassByteRmw},  // 16
    {"ASR", 0x000D, kClassByteRmw},  // 17
    {"ROR", 0x000E, kClassByteRmw},  // 18
    {"LSR", 0x000F, kClassByteRmw},  // 19
    {"MOVB", 0x0030, kClassSpecial},  // 20
    {"MOVW", 0x0031, kClassSpecial},  // 21
    {"MOVB", 0x0032, kClassSpecial},  // 22
    {"MOVW", 0x0033, kClassSpecial},  // 23
    {"PSHM", 0x0034, kClassRegList},  // 24
    {"PULM", 0x0035, kClassRegList},  // 25
    {"BSR", 0x0036, kClassBranch},  // 26
    {"AIX", 0x003C, kClassShortImm},  // 27
    {"AIY", 0x003D, kClassShortImm},  // 28
    {"AIZ", 0x003E, kClassShortImm},  // 29
    {"AIS", 0x003F, kClassShortImm},  // 30
    {"SUBA", 0x0040, kClassByteAcc},  // 31
    {"ADDA", 0x0041, kClassByteAcc},  // 32
    {"SBCA", 0x0042, kClassByteAcc},  // 33
    {"ADCA", 0x0043, kClassByteAcc},  // 34
    {"EORA", 0x0044, kClassByteAcc},  // 35
    {"LDAA", 0x0045, kClassByteAcc},  // 36
    {"ANDA", 0x0046, kClassByteAcc},  // 37
    {"ORAA", 0x0047, kClassByteAcc},  // 38
    {"CMPA", 0x0048, kClassByteAcc},  // 39
    {"BITA", 0x0049, kClassByteAcc},  // 40
    {"STAA", 0x004A, kClassStoreAcc},  // 41
    {"JMP", 0x004B, kClassJumpBit},  // 42
    {"CPX", 0x004C, kClassCompareIdx},  // 43
    {"CPY", 0x004D, kClassCompareIdx},  // 44
    {"CPZ", 0x004E, kClassCompareIdx},  // 45
    {"CPS", 0x004F, kClassCompareIdx},  // 46
    {"JMP", 0x007A, kClassSpecial},  // 47
    {"MAC", 0x007B, kClassMacPair},  // 48
    {"ADDE", 0x007C, kClassShortImm},  // 49
    {"SUBD", 0x0080, kClassWordAcc},  // 50
    {"ADDD", 0x0081, kClassWordAcc},  // 51
    {"SBCD", 0x0082, kClassWordAcc},  // 52
    {"ADCD", 0x0083, kClassWordAcc},  // 53
    {"EORD", 0x0084, kClassWordAcc},  // 54
    {"LDD", 0x0085, kClassWordAcc},  // 55
    {"ANDD", 0x0086, kClassWordAcc},  // 56
    {"ORD", 0x0087, kClassWordAcc},  // 57
    {"CPD", 0x0088, kClassWordAcc},  // 58
    {"CMPD", 0x0088, kClassWordAcc},  // 59
    {"JSR", 0x0089, kClassJumpBit},  // 60
    {"STD", 0x008A, kClassWordAcc},  // 61
    {"BRSET", 0x008B, kClassSpecial | kClassByteRmw | kClassMask8 | kClassBranch},  // 62
    {"STX", 0x008C, kClassByteRmw},  // 63
    {"STY", 0x008D, kClassByteRmw},  // 64
    {"STZ", 0x008E, kClassByteRmw},  // 65
    {"STS", 0x008F, kClassByteRmw},  // 66
    {"BRA", 0x00B0, kClassBranch},  // 67
    {"BRN", 0x00B1, kClassBranch},  // 68
    {"BHI", 0x00B2, kClassBranch},  // 69
    {"BLS", 0x00B3, kClassBranch},  // 70
    {"BCC", 0x00B4, kClassBranch},  // 71
    {"BHS", 0x00B4, kClassBranch},  // 72
    {"BCS", 0x00B5, kClassBranch},  // 73
    {"BLO", 0x00B5, kClassBranch},  // 74
    {"BNE", 0x00B6, kClassBranch},  // 75
    {"BEQ", 0x00B7, kClassBranch},  // 76
    {"BVC", 0x00B8, kClassBranch},  // 77
    {"BVS", 0x00B9, kClassBranch},  // 78
    {"BPL", 0x00BA, kClassBranch},  // 79
    {"BMI", 0x00BB, kClassBranch},  // 80
    {"BGE", 0x00BC, kClassBranch},  // 81
    {"BLT", 0x00BD, kClassBranch},  // 82
    {"BGT", 0x00BE, kClassBranch},  // 83
    {"BLE", 0x00BF, kClassBranch},  // 84
    {"SUBB", 0x00C0, kClassByteAcc},  // 85
    {"ADDB", 0x00C1, kClassByteAcc},  // 86
    {"SBCB", 0x00C2, kClassByteAcc},  // 87
    {"ADCB", 0x00C3, kClassByteAcc},  // 88
    {"EORB", 0x00C4, kClassByteAcc},  // 89
    {"LDAB", 0x00C5, kClassByteAcc},  // 90
    {"ANDB", 0x00C6, kClassByteAcc},  // 91
    {"ORAB", 0x00C7, kClassByteAcc},  // 92
    {"CMPB", 0x00C8, kClassByteAcc},  // 93
    {"BITB", 0x00C9, kClassByteAcc},  // 94
    {"STAB", 0x00CA, kClassStoreAcc},  // 95
    {"BRCLR", 0x00CB, kClassSpecial | kClassByteRmw | kClassMask8 | kClassBranch},  // 96
    {"LDX", 0x00CC, kClassByteRmw},  // 97
    {"LDY", 0x00CD, kClassByteRmw},  // 98
    {"LDZ", 0x00CE, kClassByteRmw},  // 99
    {"LDS", 0x00CF, kClassByteRmw},  // 100
    {"JSR", 0x00FA, kClassSpecial},  // 101
    {"RMAC", 0x00FB, kClassMacPair},  // 102
    {"ADDD", 0x00FC, kClassShortImm},  // 103
    {"COMW", 0x2700, kClassWordRmw},  // 104
    {"DECW", 0x2701, kClassWordRmw},  // 105
    {"NEGW", 0x2702, kClassWordRmw},  // 106
    {"INCW", 0x2703, kClassWordRmw},  // 107
    {"ASLW", 0x2704, kClassWordRmw},  // 108
    {"LSLW", 0x2704, kClassWordRmw},  // 109
    {"CLRW", 0x2705, kClassWordRmw},  // 110
    {"TSTW", 0x2706, kClassWordRmw},  // 111
    {"BCLRW", 0x2708, kClassWordRmw | kClassMask16},  // 112
    {"BSETW", 0x2709, kClassWordRmw | kClassMask16},  // 113
    {"ROLW", 0x270C, kClassWordRmw},  // 114
    {"ASRW", 0x270D, kClassWordRmw},  // 115
    {"RORW", 0x270E, kClassWordRmw},  // 116
    {"LSRW", 0x270F, kClassWordRmw},  // 117
    {"NOP", 0x274C, 0},  // 118
    {"TYX", 0x274D, 0},  // 119
    {"TZX", 0x274E, 0},  // 120
    {"TSX", 0x274F, 0},  // 121
    {"TXY", 0x275C, 0},  // 122
    {"TZY", 0x275E, 0},  // 123
    {"TSY", 0x275F, 0},  // 124
    {"TXZ", 0x276C, 0},  // 125
    {"TYZ", 0x276D, 0},  // 126
    {"TSZ", 0x276F, 0},  // 127
    {"COME", 0x2770, 0},  // 128
    {"LDED", 0x2771, kClassWordRmw},  // 129
    {"NEGE", 0x2772, 0},  // 130
    {"STED", 0x2773, kClassWordRmw},  // 131
    {"ASLE", 0x2774, 0},  // 132
    {"LSLE", 0x2774, 0},  // 133
    {"CLRE", 0x2775, 0},  // 134
    {"TSTE", 0x2776, 0},  // 135
    {"RTI", 0x2777, 0},  // 136
    {"ADE", 0x2778, 0},  // 137
    {"SDE", 0x2779, 0},  // 138
    {"XGDE", 0x277A, 0},  // 139
    {"TDE", 0x277B, 0},  // 140
    {"ROLE", 0x277C, 0},  // 141
    {"ASRE", 0x277D, 0},  // 142
    {"RORE", 0x277E, 0},  // 143
    {"LSRE", 0x277F, 0},  // 144
    {"LDHI", 0x27B0, 0},  // 145
    {"TEDM", 0x27B1, 0},  // 146
    {"TEM", 0x27B2, 0},  // 147
    {"TMXED", 0x27B3, 0},  // 148
    {"TMER", 0x27B4, 0},  // 149
    {"TMET", 0x27B5, 0},  // 150
    {"ASLM", 0x27B6, 0},  // 151
    {"LSLM", 0x27B6, 0},  // 152
    {"CLRM", 0x27B7, 0},  // 153
    {"PSHMAC", 0x27B8, 0},  // 154
    {"PULMAC", 0x27B9, 0},  // 155
    {"ASRM", 0x27BA, 0},  // 156
    {"TEKB", 0x27BB, 0},  // 157
    {"COMD", 0x27F0, 0},  // 158
    {"LPSTOP", 0x27F1, 0},  // 159
    {"STOP", 0x27F1, 0},  // 160
    {"NEGD", 0x27F2, 0},  // 161
    {"WAI", 0x27F3, 0},  // 162
    {"ASLD", 0x27F4, 0},  // 163
    {"LSLD", 0x27F4, 0},  // 164
    {"CLRD", 0x27F5, 0},  // 165
    {"TSTD", 0x27F6, 0},  // 166
    {"RTS", 0x27F7, 0},  // 167
    {"SXT", 0x27F8, 0},  // 168
    {"LBSR", 0x27F9, kClassBranch},  // 169
    {"TBEK", 0x27FA, 0},  // 170
    {"TED", 0x27FB, 0},  // 171
    {"ROLD", 0x27FC, 0},  // 172
    {"ASRD", 0x27FD, 0},  // 173
    {"RORD", 0x27FE, 0},  // 174
    {"LSRD", 0x27FF, 0},  // 175
    {"PSHD", 0x3401, 0},  // 176
    {"PSHE", 0x3402, 0},  // 177
    {"PSHX", 0x3404, 0},  // 178
    {"PSHY", 0x3408, 0},  // 179
    {"PSHZ", 0x3410, 0},  // 180
    {"PSHK", 0x3420, 0},  // 181
    {"PSHCCR", 0x3440, 0},  // 182
    {"PULCCR", 0x3501, 0},  // 183
    {"PULK", 0x3502, 0},  // 184
    {"PULZ", 0x3504, 0},  // 185
    {"PULY", 0x3508, 0},  // 186
    {"PULX", 0x3510, 0},  // 187
    {"PULE", 0x3520, 0},  // 188
    {"PULD", 0x3540, 0},  // 189
    {"COMA", 0x3700, 0},  // 190
    {"DECA", 0x3701, 0},  // 191
    {"NEGA", 0x3702, 0},  // 192
    {"INCA", 0x3703, 0},  // 193
    {"ASLA", 0x3704, 0},  // 194
    {"LSLA", 0x3704, 0},  // 195
    {"CLRA", 0x3705, 0},  // 196
    {"TSTA", 0x3706, 0},  // 197
    {"TBA", 0x3707, 0},  // 198
    {"PSHA", 0x3708, 0},  // 199
    {"PULA", 0x3709, 0},  // 200
    {"SBA", 0x370A, 0},  // 201
    {"ABA", 0x370B, 0},  // 202
    {"ROLA", 0x370C, 0},  // 203
    {"ASRA", 0x370D, 0},  // 204
    {"RORA", 0x370E, 0},  // 205
    {"LSRA", 0x370F, 0},  // 206
    {"COMB", 0x3710, 0},  // 207
    {"DECB", 0x3711, 0},  // 208
    {"NEGB", 0x3712, 0},  // 209
    {"INCB", 0x3713, 0},  // 210
    {"ASLB", 0x3714, 0},  // 211
    {"LSLB", 0x3714, 0},  // 212
    {"CLRB", 0x3715, 0},  // 213
    {"TSTB", 0x3716, 0},  // 214
    {"TAB", 0x3717, 0},  // 215
    {"PSHB", 0x3718, 0},  // 216
    {"PULB", 0x3719, 0},  // 217
    {"XGAB", 0x371A, 0},  // 218
    {"CBA", 0x371B, 0},  // 219
    {"ROLB", 0x371C, 0},  // 220
    {"ASRB", 0x371D, 0},  // 221
    {"RORB", 0x371E, 0},  // 222
    {"LSRB", 0x371F, 0},  // 223
    {"SWI", 0x3720, 0},  // 224
    {"DAA", 0x3721, 0},  // 225
    {"ACE", 0x3722, 0},  // 226
    {"ACED", 0x3723, 0},  // 227
    {"MUL", 0x3724, 0},  // 228
    {"EMUL", 0x3725, 0},  // 229
    {"EMULS", 0x3726, 0},  // 230
    {"FMULS", 0x3727, 0},  // 231
    {"EDIV", 0x3728, 0},  // 232
    {"EDIVS", 0x3729, 0},  // 233
    {"IDIV", 0x372A, 0},  // 234
    {"FDIV", 0x372B, 0},  // 235
    {"TPD", 0x372C, 0},  // 236
    {"TDP", 0x372D, 0},  // 237
    {"TDMSK", 0x372F, 0},  // 238
    {"SUBE", 0x3730, kClassWordAcc},  // 239
    {"ADDE", 0x3731, kClassWordAcc},  // 240
    {"SBCE", 0x3732, kClassWordAcc},  // 241
    {"ADCE", 0x3733, kClassWordAcc},  // 242
    {"EORE", 0x3734, kClassWordAcc},  // 243
    {"LDE", 0x3735, kClassWordAcc},  // 244
    {"ANDE", 0x3736, kClassWordAcc},  // 245
    {"ORE", 0x3737, kClassWordAcc},  // 246
    {"CPE", 0x3738, kClassWordAcc},  // 247
    {"ANDP", 0x373A, kClassWordAcc},  // 248
    {"ORP", 0x373B, kClassShortImm},  // 249
    {"AIX", 0x373C, kClassShortImm},  // 250
    {"AIY", 0x373D, kClassShortImm},  // 251
    {"AIZ", 0x373E, kClassShortImm},  // 252
    {"AIS", 0x373F, kClassShortImm},  // 253
    {"STE", 0x374A, kClassWordAcc},  // 254
    {"XGEX", 0x374C, 0},  // 255
    {"AEX", 0x374D, 0},  // 256
    {"TXS", 0x374E, 0},  // 257
    {"ABX", 0x374F, 0},  // 258
    {"XGEY", 0x375C, 0},  // 259
    {"AEY", 0x375D, 0},  // 260
    {"TYS", 0x375E, 0},  // 261
    {"ABY", 0x375F, 0},  // 262
    {"XGEZ", 0x376C, 0},  // 263
    {"AEZ", 0x376D, 0},  // 264
    {"TZS", 0x376E, 0},  // 265
    {"ABZ", 0x376F, 0},  // 266
    {"CPX", 0x377C, kClassCompareIdx},  // 267
    {"CPY", 0x377D, kClassCompareIdx},  // 268
    {"CPZ", 0x377E, kClassCompareIdx},  // 269
    {"CPS", 0x377F, kClassCompareIdx},  // 270
    {"LBRA", 0x3780, kClassBranch},  // 271
    {"LBRN", 0x3781, kClassBranch},  // 272
    {"LBHI", 0x3782, kClassBranch},  // 273
    {"LBLS", 0x3783, kClassBranch},  // 274
    {"LBCC", 0x3784, kClassBranch},  // 275
    {"LBHS", 0x3784, kClassBranch},  // 276
    {"LBCS", 0x3785, kClassBranch},  // 277
    {"LBLO", 0x3785, kClassBranch},  // 278
    {"LBNE", 0x3786, kClassBranch},  // 279
    {"LBEQ", 0x3787, kClassBranch},  // 280
    {"LBVC", 0x3788, kClassBranch},  // 281
    {"LBVS", 0x3789, kClassBranch},  // 282
    {"LBPL", 0x378A, kClassBranch},  // 283
    {"LBMI", 0x378B, kClassBranch},  // 284
    {"LBGE", 0x378C, kClassBranch},  // 285
    {"LBLT", 0x378D, kClassBranch},  // 286
    {"LBGT", 0x378E, kClassBranch},  // 287
    {"LBLE", 0x378F, kClassBranch},  // 288
    {"LBMV", 0x3790, kClassBranch},  // 289
    {"LBEV", 0x3791, kClassBranch},  // 290
    {"TBXK", 0x379C, 0},  // 291
    {"TBYK", 0x379D, 0},  // 292
    {"TBZK", 0x379E, 0},  // 293
    {"TBSK", 0x379F, 0},  // 294
    {"BGND", 0x37A6, 0},  // 295
    {"TXKB", 0x37AC, 0},  // 296
    {"TYKB", 0x37AD, 0},  // 297
    {"TZKB", 0x37AE, 0},  // 298
    {"TSKB", 0x37AF, 0},  // 299
    {"LDX", 0x37BC, kClassShortImm},  // 300
    {"LDY", 0x37BD, kClassShortImm},  // 301
    {"LDZ", 0x37BE, kClassShortImm},  // 302
    {"LDS", 0x37BF, kClassShortImm},  // 303
    {"XGDX", 0x37CC, 0},  // 304
    {"ADX", 0x37CD, 0},  // 305
    {"XGDY", 0x37DC, 0},  // 306
    {"ADY", 0x37DD, 0},  // 307
    {"XGDZ", 0x37EC, 0},  // 308
    {"ADZ", 0x37ED, 0},  // 309
    {"TPA", 0x37FC, 0},  // 310
    {"TAP", 0x37FD, 0},  // 311
    {"MOVB", 0x37FE, kClassSpecial},  // 312
    {"MOVW", 0x37FF, kClassSpecial},  // 313
    {"INCX", 0x3C01, 0},  // 314
    {"INX", 0x3C01, 0},  // 315
    {"DECX", 0x3CFF, 0},  // 316
    {"DEX", 0x3CFF, 0},  // 317
    {"INCY", 0x3D01, 0},  // 318
    {"INY", 0x3D01, 0},  // 319
    {"DECY", 0x3DFF, 0},  // 320
    {"DEY", 0x3DFF, 0},  // 321
    {"INCZ", 0x3E01, 0},  // 322
    {"INZ", 0x3E01, 0},  // 323
    {"DECZ", 0x3EFF, 0},  // 324
    {"DEZ", 0x3EFF, 0},  // 325
    {"INS", 0x3F01, 0},  // 326
    {"INCS", 0x3F02, 0},  // 327
    {"DECS", 0x3FFE, 0},  // 328
    {"DES", 0x3FFF, 0},  // 329
    {"INCE", 0x7C01, 0},  // 330
    {"DECE", 0x7CFF, 0},  // 331
    {"SEC", 0x7D00, 0},  // 332
    {"SEV", 0x7E00, 0},  // 333
};

// Binary search that gives the lowest index holding exactly this code, or -1. For 0x00B4 the
// result is row 71 (BCC), not its alias BHS at 72, which is why the disassembler prints BCC. A row
// placed out of code order could be missed without any error.
int FindEntryByCode(uint16_t code) {
  // Entries 0-3 hold codes above all others and are left out of the search, so that
  // aliases such as INCD are never printed.
  int lo = kFirstSortedEntry;
  // Both ends are inclusive: a matching row, if there is one, lies within lo to hi until the loop
  // finds it.
  int hi = kInstructionCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const uint16_t c = InstructionTable[mid].code;
    if (c == code) {
      // The probe may land on any row of a group with equal codes, depending on the table size.
      // Walking back to the first makes the result independent of that: 0x2774 gives 132 (ASLE)
      // even if mid is 133 (LSLE). The lower bound ends the walk at the first sorted row, so a
      // code shared with the unsorted rows could not pull the result out of the searched range.
      int i = mid;
      while (i > kFirstSortedEntry && InstructionTable[i - 1].code == code) --i;
      return i;
    }
    if (c < code) {
      // The probed row is excluded here and in the other branch. Keeping it would repeat the same
      // probe forever once the range is down to one row.
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  // An ordinary outcome, not only a bad opcode: 0x0055 has no row of its own and is resolved by
  // LookupFamily afterwards.
  return -1;
}

namespace {

// The family code: the entry code of the row an opcode belongs to when the opcode itself
// is not in the table (its addressing nibble differs from the row's).
int LookupFamily(uint16_t code) {
  // The page and the high nibble n select the group of rows, while the low nibble y names the
  // operation and is kept in every rewrite below. A row found this way does not prove that the
  // addressing form exists for it; the decoder checks the nibble against the entry's classes and
  // reports 1002.
  const unsigned page = CodePage(code);
  const unsigned low = code & 0xFFu;
  const unsigned n = low >> 4;
  const unsigned y = low & 0xFu;
  // The memory read-modify-write rows are stored with high nibble 0. So 0x0015 becomes 0x0005
  // (CLR), and so does 0x1725, because prefix 0x17 shares the one-byte rows; 0x2715 becomes 0x2705
  // (CLRW). A low nibble without a row gives -1, as 0x2717 does because there is no 0x2707.
  if (n <= 3) {
    if (page == 0x37) return FindEntryByCode(static_cast<uint16_t>(0x30 + y));
    if (page == 0x27) return FindEntryByCode(static_cast<uint16_t>(0x2700 + y));
    return FindEntryByCode(static_cast<uint16_t>(y));
  }
  if (n <= 7) {
    // Here back is the distance down to the column that stores the operation. For 0x3765, n is 6,
    // back is 0x30 and the search finds 0x3735 (LDE). Since 0x373A is ANDP, STE is stored one
    // column higher, at 0x374A: for 0x376A back is only 0x20, and without the extra 1 the code
    // would be taken for ANDP. As n is at least 4, the unsigned subtraction cannot wrap.
    if (page == 0x37 && low < 0x7C) {
      // 0x374y-0x377y lead to the E-accumulator rows 0x3730-0x3738, 0x37nA to STE.
      const unsigned back = (n - 3 - (y == 0xA ? 1 : 0)) * 0x10;
      // Taking off whole columns of 0x10 changes only the high nibble of the low byte, so the
      // prefix and the operation nibble survive.
      const int e = FindEntryByCode(static_cast<uint16_t>(code - back));
      if (e >= 0) return e;
    }
    // The one-byte rows with high nibble 4 serve several pages: 0x0055, 0x1745 and 0x2745 all lead
    // to 0x0045 (LDAA). The decoder still has the original code to tell their operand forms apart.
    return FindEntryByCode(static_cast<uint16_t>(0x40 + y));
  }
  // High nibbles 8 to 11 share the rows 0x0080 to 0x008F whatever the page is: 0x0095 and 0x37B5
  // both give 0x0085 (LDD). The short branches 0x00B0 to 0x00BF also fall in this range, but they
  // have rows of their own and are found before this function is called.
  if (n <= 11) return FindEntryByCode(static_cast<uint16_t>(0x80 + y));
  // On page 0x37 the high nibbles 12 to 15 still belong to the 0x0080 group, while on the other
  // pages they belong to the 0x00C0 group. So 0x37D5 is LDD, but 0x00D5 and 0x17D5 are LDAB.
  if (page == 0x37) return FindEntryByCode(static_cast<uint16_t>(0x80 + y));
  // The table has a row for every low nibble at 0x0040, 0x0080 and 0x00C0, so from high nibble 4
  // up this function always finds something. Only high nibbles 0 to 3 can end in -1; removing a
  // row from those three groups would change that.
  return FindEntryByCode(static_cast<uint16_t>(0xC0 + y));
}

// Folds ASCII letters only, independent of the locale; other characters pass through unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// The exact search has to come first, because the family rule would misread codes that have their
// own row: 0x274C is NOP but its family is 0x004C (CPX), and 0x37FE is MOVB but its family is
// 0x008E (STZ).
int LookupEntryForCode(uint16_t code) {
  const int exact = FindEntryByCode(code);
  if (exact >= 0) return exact;
  // A -1 from here is final; the decoder turns it into error 1003.
  return LookupFamily(code);
}

// Scans linearly because the rows are ordered by code, not by name. To get the next row of the
// same mnemonic, pass the previous result plus 1: LDX is found at 97, then at 300, then -1. Unlike
// the code search this one can reach rows 0 to 3, so INCD and CLC are found by name when from is
// 0.
int FindEntryByMnemonic(std::string_view name, int from) {
  // A negative start counts as 0. A start at or beyond the end of the table gives -1 without
  // reading a row.
  if (from < 0) from = 0;
  for (int i = from; i < kInstructionCount; ++i) {
    const char* m = InstructionTable[i].mnemonic;
    // Here k counts the characters that agree. Only the caller's name is folded to uppercase, so
    // the mnemonics in the table must be uppercase or they could never match. The length is tested
    // before name[k] is read because a string_view need not end in a NUL.
    size_t k = 0;
    while (k < name.size() && m[k] != '\0' && Upper(name[k]) == m[k]) ++k;
    // Both strings must end at the same place, which rules out prefixes in either direction: LD
    // does not match LDD, and ADDEX does not match ADDE. An empty name matches nothing, since no
    // row has an empty mnemonic.
    if (k == name.size() && m[k] == '\0') return i;
  }
  return -1;
}

}  // namespace cpu16
