// The data blocks that travel with the WM_DDE_* messages, as the program's DDE server and the
// socket transport's client windows build and read them. Each block lives in movable global
// memory (globalmem.h) and starts with a 16-bit flags word and, where it has one, the 16-bit
// clipboard format; a data block's text follows. The lParam of each message packs two 16-bit
// values (low word, high word) as listed below.
//
//   WM_DDE_INITIATE   (application atom, topic atom)        wParam: the client window
//   WM_DDE_ACK        initiate answer: (application atom, topic atom)
//                     otherwise: (status word, item atom or execute command handle)
//   WM_DDE_ADVISE     (options block, item atom)
//   WM_DDE_UNADVISE   (format, item atom; 0 = every link)
//   WM_DDE_REQUEST    (format, item atom)
//   WM_DDE_DATA       (data block or 0 for a deferred update, item atom)
//   WM_DDE_POKE       (data block, item atom)
//   WM_DDE_EXECUTE    (0, command handle: a zero-terminated text)
//   WM_DDE_TERMINATE  0
//
// Deliberately left out: formats other than text and the DDE management library.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace platform {

constexpr WORD CF_TEXT = 1;

// Status word of WM_DDE_ACK.
constexpr WORD DDE_FACK = 0x8000;
constexpr WORD DDE_FBUSY = 0x4000;

// Flags word of an options block (WM_DDE_ADVISE).
constexpr WORD DDE_FACKREQ = 0x8000;
constexpr WORD DDE_FDEFERUPD = 0x4000;
// Flags word of a data block (WM_DDE_DATA, WM_DDE_POKE).
constexpr WORD DDE_FRESPONSE = 0x1000;
constexpr WORD DDE_FRELEASE = 0x2000;
// (fAckReq of a data block is the same bit as in the options block.)

// Byte offsets in a block: flags word, format, then the text of a data block.
constexpr DWORD kDdeFlagsOffset = 0;
constexpr DWORD kDdeFormatOffset = 2;
constexpr DWORD kDdeValueOffset = 4;

struct DdeBlockHeader {
  WORD flags = 0;
  WORD format = 0;
};

// A new block with the header and, for data blocks, the text and its terminating zero.
// 0 when no memory is left.
HGLOBAL NewDdeBlock(WORD flags, WORD format, const char* text);
// The header of a block; false for a bad handle or a block shorter than the header.
bool ReadDdeHeader(HGLOBAL block, DdeBlockHeader* header);
// The text of a data block (up to its zero or its end); false for a bad handle.
bool ReadDdeText(HGLOBAL block, char* buffer, DWORD size);

}  // namespace platform
