#pragma once

class QWidget;

// Ends the program once the first frame of `window` has been painted and handed to the
// screen, printing one line: the time since the process started and its resident memory.
// The start is $VX_T0 (seconds since the epoch, as bash's EPOCHREALTIME just before exec),
// else the kernel's start time of the process, which is only exact to a clock tick.
void QuitAfterFirstFrame(QWidget& window, const char* name);
