// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WindowHints.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef VORNIX_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

#ifdef VORNIX_HAVE_XCB
namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kFunctionAll = 1u << 0;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr int kHintsLength = 5;

// The 0 lets the server create the atom if it does not exist yet, so XCB_ATOM_NONE comes back only
// when the request failed and there is no reply.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

}  // namespace
#endif

void ForbidUserMove(QWidget* window) {
#ifdef VORNIX_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The window must already have its native handle: winId() below would otherwise create one as
    // a side effect.
    if (!x11 || !x11->connection() || !window->windowHandle()) return;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t hintsAtom = InternAtom(connection, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE) return;

    // Zeros stand for whatever the property does not hold, so a missing or short one still gives
    // five defined values.
    std::uint32_t hints[kHintsLength] = {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, hintsAtom, hintsAtom, 0, kHintsLength),
        nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) > 0) {
        // The length is in bytes, so a full property of 20 bytes gives n = 5; the minimum keeps
        // the copy within the array.
        const int n = std::min(kHintsLength, xcb_get_property_value_length(reply) / 4);
        std::memcpy(hints, xcb_get_property_value(reply), std::size_t(n) * 4);
    }
    std::free(reply);

    std::uint32_t& functions = hints[1];
    if (!(hints[0] & kHintsFunctions)) {
        functions = kFunctionAll;  // no functions given: every one was allowed
        hints[0] |= kHintsFunctions;
    }
    if (functions & kFunctionAll) {
        // With the "all" bit the listed functions are the ones taken away.
        functions |= kFunctionMove;
    } else {
        // Without the "all" bit the list names what is allowed, so the move bit is cleared: 6
        // becomes 2. In the other branch 1 becomes 5, which is everything but moving.
        functions &= ~kFunctionMove;
    }
    // Replaces the whole property, so the decorations and other fields read above are written back
    // unchanged.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, hintsAtom, hintsAtom, 32,
                        kHintsLength, hints);
    // xcb only queues the change; the flush sends it now instead of with some later request.
    xcb_flush(connection);
#else
    (void)window;
#endif
}
