// What the user's notification state (SHQueryUserNotificationState) means for showing the panel.
#pragma once

namespace yx::win32 {

// True for QUNS_ACCEPTS_NOTIFICATIONS (5) and QUNS_APP (7, a Store app in front); false for the
// screen saver or a locked machine (1), a busy or full-screen program (2, 3), presentation mode
// (4), quiet time (6) and any state Windows may add.
inline bool notification_state_accepts(int state) { return state == 5 || state == 7; }

}  // namespace yx::win32
