// The panel bodies on real wine windows under Xvfb: styles of the two modes, exact placement,
// showing without activation, the subclass's WM_NCACTIVATE rule and the desktop questions.
//
// Where wine differs from Windows: DwmSetWindowAttribute is a stub (the frame attributes cannot be
// observed), SHQueryUserNotificationState always reports 5 (so the state table is tested on its
// own), there is one monitor whose work area is the whole screen unless _NET_WORKAREA is set, and
// only input sent with SendInput (not a press outside wine's windows) reaches GetAsyncKeyState.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>

#include "os/panel_desktop.h"
#include "os/win32/notification_state.h"
#include "os/win32/panel_subclass.h"
#include "panel/panel.h"
#include "support/fake_app.h"

namespace yx::panel {
namespace {

// The program's panel control, kept for the whole run: a move's thread may outlive a test.
PanelControl& control() {
  static Panel* panel = new Panel;
  return panel->control();
}

constexpr LONG_PTR kNoActivate = WS_EX_NOACTIVATE;
constexpr LONG_PTR kToolWindow = WS_EX_TOOLWINDOW;

struct NcActivateSeen {
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  int count = 0;
};
NcActivateSeen nc_activate_seen;

LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCACTIVATE) nc_activate_seen = {wparam, lparam, nc_activate_seen.count + 1};
  if (message == WM_MOUSEACTIVATE && (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & kNoActivate)) return MA_NOACTIVATE;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND make_window(const wchar_t* title, DWORD style, DWORD ex_style) {
  static ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = recording_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"YxPanelTest";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  return CreateWindowExW(ex_style, L"YxPanelTest", title, style, 100, 100, 377, 420, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}


RECT rect_of(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

class PanelWin : public ::testing::Test {
 protected:
  void SetUp() override {
    other = make_window(L"program in use", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    panel = make_window(L"panel", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, WS_EX_TRANSPARENT);
    app.windows["panel"] = reinterpret_cast<os::NativeWindow*>(panel);
    app.on_hide = [this](std::string_view label) -> Status {
      if (label != "panel" || !panel) return fail("window not found");
      ShowWindow(panel, SW_HIDE);
      return {};
    };
    app.queue_ui_tasks();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(panel, nullptr);
    SetForegroundWindow(other);
    pump();
  }
  void TearDown() override {
    DestroyWindow(panel);
    DestroyWindow(other);
    pump();
  }
  LONG_PTR ex_style() const { return GetWindowLongPtrW(panel, GWL_EXSTYLE); }
  LONG_PTR style() const { return GetWindowLongPtrW(panel, GWL_STYLE); }

  // The handle of a test: one window labelled "panel", hidden with ShowWindow, and a UI queue the
  // test runs by hand.
  test::FakeApp app;
  HWND panel = nullptr;
  HWND other = nullptr;

  // Runs the posted frames until `done` holds or two seconds have passed.
  bool run_ui_until(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      app.run_ui();
      pump();
      Sleep(5);
    }
    return done();
  }
};

TEST_F(PanelWin, ReleaseMakesTheHiddenPanelNonActivatingAndStripsCaptionFrameAndClickThrough) {
  ASSERT_TRUE(control().release(app).ok());
  EXPECT_EQ(ex_style() & (kNoActivate | kToolWindow | WS_EX_TRANSPARENT), kNoActivate | kToolWindow);
  EXPECT_TRUE(ex_style() & WS_EX_TOPMOST);
  EXPECT_EQ(style() & 0x00CF0000, 0);
  EXPECT_FALSE(IsWindowVisible(panel));

  ASSERT_TRUE(control().claim(app).ok());
  EXPECT_EQ(ex_style() & (kNoActivate | kToolWindow | WS_EX_TRANSPARENT), 0);
  EXPECT_TRUE(ex_style() & WS_EX_TOPMOST);
  EXPECT_FALSE(IsWindowVisible(panel));  // claiming does not show a hidden panel
}

TEST_F(PanelWin, GlanceShowsWithoutTakingTheForegroundAndClaimTakesIt) {
  ASSERT_EQ(GetForegroundWindow(), other);
  ASSERT_TRUE(control().glance(app).ok());
  ASSERT_TRUE(control().glance(app).ok());  // twice: the same styles, shown again
  pump();
  EXPECT_TRUE(IsWindowVisible(panel));
  EXPECT_EQ(GetForegroundWindow(), other);
  EXPECT_TRUE(ex_style() & kNoActivate);

  ASSERT_TRUE(control().claim(app).ok());
  pump();
  EXPECT_FALSE(ex_style() & kNoActivate);
  EXPECT_EQ(GetForegroundWindow(), panel);

  ASSERT_TRUE(control().hide(app).ok());
  EXPECT_FALSE(IsWindowVisible(panel));
}

TEST_F(PanelWin, PlacesTheOuterFrameExactlyWithoutShowingOrClamping) {
  const struct {
    PanelRect rect;
  } cases[] = {{{1500, 600, 377, 420}}, {{-50, -20, 300, 200}}, {{1800, 1000, 377, 420}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(control().place(app, c.rect).ok());
    const RECT r = rect_of(panel);
    EXPECT_EQ((PanelRect{r.left, r.top, r.right - r.left, r.bottom - r.top}), c.rect);
  }
  EXPECT_EQ(style() & 0x00CF0000, 0);
  EXPECT_TRUE(ex_style() & WS_EX_TOPMOST);
  EXPECT_TRUE(ex_style() & WS_EX_TRANSPARENT);  // placing leaves the mode bits alone
  EXPECT_FALSE(IsWindowVisible(panel));
}

TEST_F(PanelWin, ASpringMoveReachesItsTargetThroughPostedFrames) {
  ASSERT_TRUE(control().place(app, {100, 100, 377, 420}).ok());
  const PanelRect target{900, 500, 377, 420};
  ASSERT_TRUE(control().place_tween(app, target, Spring{}, Spring{}, false).ok());
  EXPECT_TRUE(run_ui_until([&] {
    const RECT r = rect_of(panel);
    return PanelRect{r.left, r.top, r.right - r.left, r.bottom - r.top} == target;
  }));

  ASSERT_TRUE(control().place_tween(app, {300, 300, 377, 420}, Spring{}, Spring{}, true).ok());  // at once
  EXPECT_EQ(rect_of(panel).left, 300);
}

TEST_F(PanelWin, AMissingPanelIsReported) {
  test::FakeApp empty;
  for (auto status : {control().release(empty), control().glance(empty), control().claim(empty), control().hide(empty),
                      control().place(empty, {0, 0, 10, 10})})
    EXPECT_EQ(status.error(), "no panel window");
}

TEST_F(PanelWin, TheSubclassHidesActivationChangesFromTheFramePainting) {
  ASSERT_TRUE(win32::install_panel_subclass(panel).ok());
  for (WPARAM active : {TRUE, FALSE}) {
    nc_activate_seen = {};
    SendMessageW(panel, WM_NCACTIVATE, active, 0);
    EXPECT_EQ(nc_activate_seen.count, 1);
    EXPECT_EQ(nc_activate_seen.wparam, active);
    EXPECT_EQ(nc_activate_seen.lparam, -1);
  }
  SendMessageW(panel, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"still passed on"));
  wchar_t title[32] = {};
  GetWindowTextW(panel, title, 32);
  EXPECT_STREQ(title, L"still passed on");
}

TEST(PanelDesktopWin, TheWorkAreaIsTheNearestMonitorsWherEverThePointerIs) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const PanelRect expected{work.left, work.top, work.right - work.left, work.bottom - work.top};
  POINT before{};
  GetCursorPos(&before);
  for (POINT p : {POINT{10, 10}, POINT{1900, 1070}, POINT{-5000, 99999}}) {
    SetCursorPos(p.x, p.y);
    auto area = os::pointer_work_area();
    ASSERT_TRUE(area.ok()) << area.error();
    EXPECT_EQ(*area, expected);
  }
  SetCursorPos(before.x, before.y);
}

void send_button(DWORD flag) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flag;
  SendInput(1, &input, sizeof input);
}

TEST(PanelDesktopWin, ThePrimaryButtonFollowsTheSwapSetting) {
  EXPECT_FALSE(os::primary_button_down());
  send_button(MOUSEEVENTF_LEFTDOWN);
  EXPECT_TRUE(os::primary_button_down());
  SwapMouseButton(TRUE);  // left-handed: the primary button is the physical right one
  EXPECT_FALSE(os::primary_button_down());
  send_button(MOUSEEVENTF_RIGHTDOWN);
  EXPECT_TRUE(os::primary_button_down());
  send_button(MOUSEEVENTF_RIGHTUP);
  SwapMouseButton(FALSE);
  send_button(MOUSEEVENTF_LEFTUP);
  EXPECT_FALSE(os::primary_button_down());
}

TEST(PanelDesktopWin, OnlyAcceptingAndAppStatesWelcomeThePanel) {
  for (int state = -1; state <= 9; ++state)
    EXPECT_EQ(win32::notification_state_accepts(state), state == 5 || state == 7) << state;
  auto now = os::should_show_panel();  // wine's stub reports 5
  ASSERT_TRUE(now.ok()) << now.error();
  EXPECT_TRUE(*now);
}

}  // namespace
}  // namespace yx::panel
