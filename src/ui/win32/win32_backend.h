// The Win32 backend: real windows and controls, one window procedure, the message loop.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <memory>
#include <tuple>
#include <vector>

#include "ui/backend.h"
#include "ui/win32/wide.h"

namespace ui::win32 {

class Win32Form;

// The window class of every form, and that of the covers of a full-screen lock.
inline constexpr wchar_t kFormClass[] = L"VelmoraForm";
inline constexpr wchar_t kCoverClass[] = L"VelmoraCover";

class Win32Backend : public Backend {
 public:
  // `handCursorId` names the program's own hand pointer among its resources.
  Win32Backend(HINSTANCE instance, int handCursorId);
  ~Win32Backend() override;

  std::unique_ptr<FormPeer> createForm(Form& form, Form* owner) override;
  std::unique_ptr<CoverPeer> createCover(const PixelRect& rect, Color color, const Form& form) override;
  void runModal(Form& form) override;
  void run(Form& main) override;
  void messageBox(Form* owner, const std::string& text, const std::string& title) override;
  Dpi systemDpi() const override { return systemDpi_; }
  PixelSize screenSize() const override;

  HINSTANCE instance() const { return instance_; }
  HBITMAP bitmap(const Image& image);
  HICON icon(int id, int size);
  HCURSOR cursor(Cursor c);
  HFONT font(const Font& f, int heightPixels);
  // Whether a modal window of the program (a message box, a modal form opened after `form`) is up over it.
  bool modalOver(const Form& form) const;
  // A window of ours got WM_NCDESTROY from outside our own destruction: the loop looks for
  // windows the system took down.
  void lookForLostWindows();

 private:
  friend class Win32Form;
  template <typename Done>
  void pump(Done done);
  bool preTranslate(MSG& msg);
  void findLostWindows();

  HINSTANCE instance_;
  Dpi systemDpi_;
  std::map<HWND, Win32Form*> forms_;
  std::map<int, ::win32::GdiObject<HBITMAP>> bitmaps_;
  std::map<std::pair<int, int>, HICON> icons_;
  std::map<std::tuple<std::string, int, bool, bool>, ::win32::GdiObject<HFONT>> fonts_;
  int handCursorId_;
  HCURSOR hand_ = nullptr;
  char16_t pendingHighSurrogate_ = 0;
  int destroying_ = 0;  // DestroyWindow calls of ours under way
  std::vector<Form*> modal_;  // the modal loops under way, innermost last
  int messageBoxes_ = 0;
  bool lostWindowsPending_ = false;
};

}  // namespace ui::win32
