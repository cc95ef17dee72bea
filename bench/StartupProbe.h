// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Ends the program one second after the first frame of `window` has been painted and handed
// to the screen, printing one line: the time since the process started at which the window
// was first exposed (mapped on X11) and at which its first frame was flushed, its resident
// memory at that frame and its resident memory after the second of idling that follows.
// The start is $VX_T0 (seconds since the epoch, as bash's EPOCHREALTIME just before exec),
// else the kernel's start time of the process, which is only exact to a clock tick.
// $VX_IDLE_MS changes the idle wait (0: report at the first frame).
void QuitAfterFirstFrame(QWidget& window, const char* name);
