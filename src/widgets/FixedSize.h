// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window of fixed size that the compositor maximizes anyway (Qt's own title bar on Wayland
// offers a maximize button to every window) takes the maximized size for as long as the
// compositor holds it and then asks to be normal again, back at its fixed size. Kept at its
// fixed size, it would answer the maximized state with another size, which a strict
// compositor (weston) punishes by ending the connection, and the program with it. Acts on
// Wayland only, where the client must obey; `anyPlatform` is for tests.
void KeepFixedSizeWhenMaximized(bool anyPlatform = false);
