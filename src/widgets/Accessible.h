// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What screen readers are told of the program's own kinds of window and control, beyond what
// Qt tells them itself: the main window as a frame, a dialog's modal state, the colour swatches
// as buttons with a press action, the announcer as a notification, the lines of the read-only
// result box and the text runs of the single-line boxes. Safe to call more than once; call it
// before the first window shows.
void InstallAccessibleInterfaces();
