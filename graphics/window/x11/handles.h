// The two handles of Xlib that the headers of x11/ name, declared as Xlib declares them, so that
// a header need not bring in Xlib's macros (None, Bool, Status), which clash with other code.
#pragma once

typedef struct _XDisplay Display;
typedef unsigned long Window;
