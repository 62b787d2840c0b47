// What the desktop of an X server does with the window: the frame a window manager puts round
// it, whether there is a window manager at all, and the keyboard focus.
#pragma once

#include "graphics/window/fit.h"
#include "handles.h"

namespace graphics::x11 {

/// Asks the window manager, before the window is shown, for the frame it will put round it
/// (_NET_REQUEST_FRAME_EXTENTS), where one runs. One that lists the request as supported is
/// waited for briefly; one that answers without listing it (i3) has answered by the time the
/// window is shown, and one that does not answer (KWin) costs nothing.
void ask_for_frame(Display* display, Window window);

/// The frame the window manager puts round the window (_NET_FRAME_EXTENTS, as said before
/// the window was shown or since). Where it does not say, but has put the window in a frame
/// window of its own, the frame window's size round it, once that window holds the whole of
/// ours: a window manager may map a frame of 1 x 1 first and size it, and say it, a moment
/// later (KWin), which is waited for briefly. None where there is none.
frame_extents frame_of(Display* display, Window window);

/// True when a window manager looks after the windows of the window's screen: one that says
/// so (_NET_SUPPORTING_WM_CHECK), or one that has put the window in a frame of its own.
bool has_window_manager(Display* display, Window window);

/// The usable part of the window's screen as it is now, within `monitor` (the monitor the
/// window is on; for a screen of one monitor, the whole screen at its size now): what the
/// screen has, less what the window manager's panels take (_NET_WORKAREA).
box usable_now(Display* display, Window window, box monitor, bool one_monitor);

/// Has the window's screen tell, among the connection's events, when its size or its work area
/// changes (a ConfigureNotify, or a PropertyNotify of work_area_atom(), on its root window),
/// and returns that root window.
Window watch_screen(Display* display, Window window);

/// The atom of _NET_WORKAREA.
unsigned long work_area_atom(Display* display);

/// True when the window is maximised, either way, or in fullscreen (_NET_WM_STATE).
bool maximised(Display* display, Window window);

/// Takes the window out of the maximised states (_NET_WM_STATE_MAXIMIZED_VERT and _HORZ) where
/// the window manager has put it in one: some do so as they map a window that, with their
/// frame, is larger than the screen's usable part (KWin, mutter). True when it was.
bool unmaximise(Display* display, Window window);

/// Moves the window so that its frame's top left corner is at (x, y) of the screen, as the
/// window manager places it by the window's gravity, north-west.
void move_frame(Display* display, Window window, int x, int y);

/// Where the window is on its screen, inside its frame.
box on_screen(Display* display, Window window);

/// The same, for a window whose root window and size are in hand: one request fewer.
box on_screen(Display* display, Window window, Window root, int width, int height);

/// The keyboard focus, to be given back later.
struct focus {
  Window window = 0;
  int revert_to = 0;
};

/// The keyboard focus now.
focus input_focus(Display* display);

/// Gives the focus back to `before` when it is on `window` (which is about to go): without a
/// window manager nobody else would, and it would be left on nothing.
void give_back_focus(Display* display, Window window, focus before);

}  // namespace graphics::x11
