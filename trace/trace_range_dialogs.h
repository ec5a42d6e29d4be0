// The setup dialog's sub-dialogs: "AddressRange" for an event's address list, "TraceData"
// for its data list and "TraceJumpers" (see trace_range_dialogs.cpp).
#pragma once
#include "platform/wintypes.h"

namespace trace {

struct RangeDialogRequest {
  int list = 0;          // 0-7: event * 2, + 1 for the data list
  int editIndex = -1;    // the line being edited, -1 for a new one
  int resultIndex = -1;  // the line added, replaced or found equal
};

// IDOK when a line went into the list.
int OpenRangeDialog(platform::HWND parent, RangeDialogRequest& request);
platform::BOOL ADDRESSRANGEDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                   platform::LPARAM lParam);
// The jumpers dialog (IDOK when saved).
int OpenJumpersDialog(platform::HWND parent);
platform::BOOL TRACESETUPJUMPERSDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                        platform::LPARAM lParam);
platform::BOOL DATARANGEDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);

}  // namespace trace
