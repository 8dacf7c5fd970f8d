// A portable book's viewer runs on the Qt its runtime carries: the desktop's variables that would
// load another Qt's parts into it (plugins, WebEngine's helper and data, QML modules), or ask for
// a part the runtime does not carry (SDL's use of libsamplerate), are cleared for it, and a
// platform it does not carry is replaced by X11's. The runtime carries no Wayland platform; on a
// Wayland desktop the viewer runs through XWayland.
#pragma once

namespace paginor {

// Changes the variables through ChangeForViewer, so that what the viewer starts gets them back.
void ShutOutForeignQt();

} // namespace paginor
