// The window backend on SDL2. The picture (window_render) is copied into the window's surface
// cell by cell as cells change, scaled by a whole number and centred on black, and shown at most
// about sixty times a second: at once when the last showing is older than that, otherwise before
// the program next waits. Blinking cells change phase every BLINK_HALF_PERIOD_MS (2 Hz, as on the
// terminal), the cursor every CURSOR_HALF_PERIOD_MS.
//
// Waiting blocks in poll() on the X server's connection and the descriptor of the idle wait (the
// serial line), so an idle program wakes only for its clock and the blink. Xlib may read events
// off the connection whenever the program talks to the X server, so a wait first takes in every
// event already read and shows the picture, and only then polls.
//
// As a desktop program the window keeps a few keys for itself (window_keys): full screen, the
// scale (kept for the next start, window_desktop), the screen's text to the clipboard, Print
// Screen, and Ctrl+Alt, which lets the keyboard go until the window is clicked or focused again.
// Closing the window is the user's exit (console_requests): the program asks its exit question,
// or ends once the radio work is done. The title names the data file and says what the window
// does. An X error ends the program as a hang-up does (the settings written), never by Xlib's exit.
//
// The program's own platform (the page, the clock, the key timeline, the console's requests, the
// fatal-signal path, the shell) is reached only through windowHost, the table the program hands
// the module's entry; the module holds nothing of it.
#include "platform/window_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef ZEP_WINDOW_XLIB
#include <X11/Xatom.h>
#endif
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window_desktop.h"
#include "platform/window_host.h"
#include "platform/window_keys.h"
#include "platform/window_render.h"

static_assert(WINDOW_MOD_LSHIFT == KMOD_LSHIFT && WINDOW_MOD_RSHIFT == KMOD_RSHIFT &&
              WINDOW_MOD_LCTRL == KMOD_LCTRL && WINDOW_MOD_RCTRL == KMOD_RCTRL &&
              WINDOW_MOD_LALT == KMOD_LALT && WINDOW_MOD_RALT == KMOD_RALT && WINDOW_MOD_NUM == KMOD_NUM &&
              WINDOW_MOD_CAPS == KMOD_CAPS);
static_assert(WINDOW_SCANCODE_A == SDL_SCANCODE_A && WINDOW_SCANCODE_F1 == SDL_SCANCODE_F1 &&
              WINDOW_SCANCODE_KP_1 == SDL_SCANCODE_KP_1 && WINDOW_SCANCODE_LCTRL == SDL_SCANCODE_LCTRL);
static_assert(WINDOW_SCANCODE_C == SDL_SCANCODE_C && WINDOW_SCANCODE_RETURN == SDL_SCANCODE_RETURN &&
              WINDOW_SCANCODE_MINUS == SDL_SCANCODE_MINUS && WINDOW_SCANCODE_EQUALS == SDL_SCANCODE_EQUALS &&
              WINDOW_SCANCODE_F11 == SDL_SCANCODE_F11 &&
              WINDOW_SCANCODE_PRINTSCREEN == SDL_SCANCODE_PRINTSCREEN &&
              WINDOW_SCANCODE_KP_MINUS == SDL_SCANCODE_KP_MINUS &&
              WINDOW_SCANCODE_KP_PLUS == SDL_SCANCODE_KP_PLUS &&
              WINDOW_SCANCODE_KP_ENTER == SDL_SCANCODE_KP_ENTER);
static_assert(WINDOW_KEYCODE_NOT_TEXT == SDLK_SCANCODE_MASK);

static constexpr int LONGEST_WAIT_MS = 1000;
// The cursor blinks at 1 Hz: slower than the VGA's own, which would wake an idle program eight
// times a second just for it.
static constexpr uint64_t CURSOR_HALF_PERIOD_MS = 500;
static constexpr uint64_t SHOW_INTERVAL_MS = 15;      // the picture is shown at most this often
static constexpr uint64_t AUDIO_KEPT_OPEN_MS = 2000;  // the sound device is closed this long after a bell
static constexpr int BELL_HERTZ = 1000;               // the speaker's start-up tone
static constexpr int BELL_MILLIS = 110;               // two timer ticks, as a beep lasts
static constexpr int AUDIO_RATE = 22050;
static constexpr int16_t BELL_AMPLITUDE = 3000;
static constexpr uint64_t NOTICE_MILLIS = 1000;  // a passing notice stays on the title this long

struct WindowBackend {
  SDL_Window* window;
  int xFd;                    // the X server's connection; -1 when SDL talks to another window system
  bool xMayHaveRead;          // the program talked to the X server since events were last taken in
  WindowPicture picture;      // the page as drawn
  WindowKeys keys;            // the keyboard's state
  bool dirty[DISPLAY_CELLS];  // cells copied into the surface but not yet shown
  bool anyDirty;
  bool surfaceStale;                // the window's size or contents were lost: fetch the surface, draw all
  int surfaceWidth, surfaceHeight;  // the size of the surface the cells were copied into
  WindowLayout layout;
  uint64_t lastShownMillis;
  bool shownTextPhase;      // the blink phases the window shows: blinking cells drawn
  bool shownCursorPhase;    // the cursor drawn
  bool watchHungUp;         // the idle wait's descriptor reported a hang-up on the last wait
  SDL_AudioDeviceID audio;  // open while bells ring; 0 closed
  bool audioUnavailable;    // no sound device opens: the bell is silent
  uint64_t lastBellMillis;
  int chosenScale;           // the scale the window was opened at or set to with Ctrl+Plus and Ctrl+Minus
  bool fullScreen;           // the window covers the desktop (the picture at most chosenScale)
  bool fullScreenOwn;        // ... by its own size and place, no window manager being there to do it
  SDL_Rect windowedPlace;    // where the window was before that
  bool focused;              // the window has the keyboard's focus
  bool keyboardWanted;       // the keyboard is grabbed while focused; Ctrl+Alt sets it aside until a click
  bool suspended;            // the shell runs in the terminal: the keyboard is let go
  std::string settingsPath;  // where the scale is kept; "" nowhere
  std::string notice;        // the title's passing notice; "" none
  uint64_t noticeUntil;      // when it goes; 0: at the next key
  std::string title;         // the title shown
#ifdef ZEP_WINDOW_XLIB
  Display* xDisplay;  // the X connection and window, for the title in UTF-8
  Window xWindow;
#endif
  std::string error;
};

static WindowBackend backend;

static bool cursorPhaseAt(uint64_t millis) {
  return (millis / CURSOR_HALF_PERIOD_MS) % 2 == 0;
}
static bool cursorShown() {
  uint8_t top, bottom;
  return windowCursorLines(*windowHost->videoCursor, &top, &bottom);
}

// When the picture next changes by itself (a blink phase); 0 when nothing on it blinks.
static uint64_t nextBlinkMillis(uint64_t now) {
  uint64_t next = 0;
  if (windowHost->pageHasBlinkingCells(windowHost->videoPage, *windowHost->videoBlinkSelected))
    next = windowHost->nextBlinkToggleMillis(now);
  if (cursorShown()) {
    uint64_t toggle = (now / CURSOR_HALF_PERIOD_MS + 1) * CURSOR_HALF_PERIOD_MS;
    if (next == 0 || toggle < next) next = toggle;
  }
  return next;
}

// A blink phase changed since the picture was drawn.
static bool blinkPhaseChanged(uint64_t now) {
  return (windowHost->blinkPhaseOnAt(now) != backend.shownTextPhase &&
          windowHost->pageHasBlinkingCells(windowHost->videoPage, *windowHost->videoBlinkSelected)) ||
         (cursorPhaseAt(now) != backend.shownCursorPhase && cursorShown());
}

// ---------------------------------------------------------------------------------------------
// The surface

static void fillBlock(SDL_Surface* surface, int x, int y, int size, uint32_t colour) {
  if (surface->format->BytesPerPixel == 4) {
    for (int row = 0; row < size; ++row) {
      uint32_t* p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<size_t>(y + row) * surface->pitch) +
                    x;
      for (int i = 0; i < size; ++i) p[i] = colour;
    }
    return;
  }
  SDL_Rect rect{x, y, size, size};
  SDL_FillRect(surface, &rect, colour);
}

// One cell of the picture into the surface, each picture pixel a scale x scale block.
static void copyCell(SDL_Surface* surface, const uint32_t* colours, int index) {
  const WindowLayout& l = backend.layout;
  int x0 = (index % VIDEO_COLUMNS) * WINDOW_GLYPH_WIDTH;
  int y0 = (index / VIDEO_COLUMNS) * WINDOW_GLYPH_HEIGHT;
  for (int line = 0; line < WINDOW_GLYPH_HEIGHT; ++line) {
    const uint8_t* row = backend.picture.pixels[y0 + line] + x0;
    int y = l.top + (y0 + line) * l.scale;
    if (y + l.scale > surface->h) return;
    for (int x = 0; x < WINDOW_GLYPH_WIDTH; ++x) {
      int sx = l.left + (x0 + x) * l.scale;
      if (sx + l.scale > surface->w) break;
      fillBlock(surface, sx, y, l.scale, colours[row[x]]);
    }
  }
}

// Copy the cells the last render drew (all of them when the surface is new) into the surface.
static void copyChangedCells() {
  SDL_Surface* surface = SDL_GetWindowSurface(backend.window);
  if (surface == nullptr) return;
  bool all = backend.surfaceStale;
  if (all) {
    backend.layout = windowLayoutFor(surface->w, surface->h, backend.fullScreen ? backend.chosenScale : 0);
    backend.surfaceWidth = surface->w;
    backend.surfaceHeight = surface->h;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(windowHost->vgaPalette[i] >> 16),
                            static_cast<uint8_t>(windowHost->vgaPalette[i] >> 8),
                            static_cast<uint8_t>(windowHost->vgaPalette[i]));
  backend.xMayHaveRead |= all;  // a new surface was asked of the server
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  for (int i = 0; i < DISPLAY_CELLS; ++i) {
    if (!all && !backend.picture.cellChanged[i]) continue;
    copyCell(surface, colours, i);
    backend.dirty[i] = true;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  backend.anyDirty = true;
}

// Show what was copied since the last showing: the whole surface after a redraw, else the runs
// of changed cells row by row, each clipped to the surface (the server refuses a rectangle beyond
// the window's image). A window whose size changed since the copy is drawn again first. True
// when the X server was talked to.
static bool showSurface() {
  if (!backend.anyDirty) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(backend.window);
  if (surface == nullptr) return false;
  if (surface->w != backend.surfaceWidth || surface->h != backend.surfaceHeight) {
    backend.surfaceStale = true;
    copyChangedCells();  // every cell of the picture into the new surface
  }
  SDL_Rect rects[DISPLAY_CELLS];
  int count = 0;
  if (backend.surfaceStale) {
    rects[count++] = SDL_Rect{0, 0, backend.surfaceWidth, backend.surfaceHeight};
    backend.surfaceStale = false;
  } else {
    for (int i = 0; i < DISPLAY_CELLS;) {
      if (!backend.dirty[i]) {
        ++i;
        continue;
      }
      int start = i;
      while (i < DISPLAY_CELLS && backend.dirty[i] && (i == start || i % VIDEO_COLUMNS != 0)) ++i;
      WindowRect rect = windowCellsRect(backend.layout, start, i - start);
      if (clipWindowRect(&rect, backend.surfaceWidth, backend.surfaceHeight))
        rects[count++] = SDL_Rect{rect.x, rect.y, rect.w, rect.h};
    }
  }
  if (count > 0) SDL_UpdateWindowSurfaceRects(backend.window, rects, count);
  backend.xMayHaveRead = true;
  for (bool& d : backend.dirty) d = false;
  backend.anyDirty = false;
  backend.lastShownMillis = windowHost->clockMillis();
  return true;
}

// Render the page into the picture and the surface; show it when the last showing is old enough.
static void renderPage(bool showNow) {
  if (backend.window == nullptr) return;
  uint64_t now = windowHost->clockMillis();
  backend.shownTextPhase = windowHost->blinkPhaseOnAt(now);
  backend.shownCursorPhase = cursorPhaseAt(now);
  if (backend.surfaceStale) invalidateWindowPicture(&backend.picture);
  int drawn =
      renderWindowPicture(windowHost->videoPage, *windowHost->videoCursor, *windowHost->videoBlinkSelected,
                          backend.shownTextPhase, backend.shownCursorPhase, &backend.picture);
  if (drawn > 0 || backend.surfaceStale) copyChangedCells();
  if (showNow || windowHost->clockMillis() - backend.lastShownMillis >= SHOW_INTERVAL_MS) showSurface();
}

// ---------------------------------------------------------------------------------------------
// Events

// A close while another waits, and an X error, end the program as a hang-up ends it on a
// terminal: the fatal-signal path gives back what the program holds and, at the next wait,
// writes the settings and ends it.
static void endAsHungUp() {
  if (windowHost->fatalSignalPending() == 0) raise(SIGHUP);
}

// A notice on the title for NOTICE_MILLIS, or until the next key when untilKey.
static void showNotice(const std::string& text, bool untilKey) {
  backend.notice = text;
  backend.noticeUntil = untilKey ? 0 : windowHost->clockMillis() + NOTICE_MILLIS;
}

static bool keyboardCaptured() {
  return backend.keyboardWanted && backend.focused && !backend.suspended;
}

// The title as the state stands; the window system is told only of a change.
static void updateTitle() {
  if (!backend.notice.empty() && backend.noticeUntil != 0 && windowHost->clockMillis() >= backend.noticeUntil)
    backend.notice.clear();
  const char* document = *windowHost->documentName;
  WindowTitleState state{document != nullptr ? document : "", windowHost->closeWaitText(), backend.notice,
                         keyboardCaptured()};
  std::string title = windowTitleText(state);
  if (title == backend.title) return;
  backend.title = title;
  // SDL converts the title through the C library's locale, which the program leaves at "C": it
  // gets the ASCII form, and the X window's UTF-8 name (which desktops show) the title itself.
  SDL_SetWindowTitle(backend.window, windowTitleText(state, true).c_str());
#ifdef ZEP_WINDOW_XLIB
  if (backend.xDisplay != nullptr) {
    XChangeProperty(backend.xDisplay, backend.xWindow, XInternAtom(backend.xDisplay, "_NET_WM_NAME", False),
                    XInternAtom(backend.xDisplay, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(backend.xDisplay);
  }
#endif
  backend.xMayHaveRead = true;
}

static void grabKeyboard(bool grab) {
  SDL_SetWindowKeyboardGrab(backend.window, grab ? SDL_TRUE : SDL_FALSE);
  backend.xMayHaveRead = true;
}

// The largest whole scale whose window fits nine tenths of the desktop's usable area.
static int desktopScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int scale = std::min(usable.w * 9 / 10 / WINDOW_PICTURE_WIDTH, usable.h * 9 / 10 / WINDOW_PICTURE_HEIGHT);
  return std::clamp(scale, 1, WINDOW_SCALE_MAX);
}

// Ctrl+Plus and Ctrl+Minus: one step from the scale shown, the window made that size (in full
// screen the picture alone), and the scale kept for the next start.
static void changeScale(int step) {
  const int shown = backend.fullScreen ? backend.chosenScale : backend.layout.scale;
  const int scale = std::clamp(shown + step, 1, std::max(desktopScale(), shown));
  if (scale == backend.chosenScale && scale == shown) return;
  backend.chosenScale = scale;
  if (!backend.fullScreen)
    SDL_SetWindowSize(backend.window, WINDOW_PICTURE_WIDTH * scale, WINDOW_PICTURE_HEIGHT * scale);
  backend.surfaceStale = true;
  backend.xMayHaveRead = true;
  std::string why;
  if (!backend.settingsPath.empty() && writeWindowScale(backend.settingsPath, scale, &why) != 0)
    showNotice("the scale is not kept: " + why, false);
}

// A window manager runs that can make a window the whole screen (its check window is on the root).
static bool windowManagerRuns() {
#ifdef ZEP_WINDOW_XLIB
  if (backend.xDisplay == nullptr) return true;
  Atom check = XInternAtom(backend.xDisplay, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(backend.xDisplay, DefaultRootWindow(backend.xDisplay), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
               count == 1;
  if (data != nullptr) XFree(data);
  return found;
#else
  return true;
#endif
}

// F11 and Alt+Enter. The window manager makes the window the whole screen; where none runs, the
// window takes the desktop's place and size itself and gives them back afterwards.
static void toggleFullScreen() {
  backend.fullScreen = !backend.fullScreen;
  if (backend.fullScreen) {
    backend.fullScreenOwn = !windowManagerRuns();
    if (backend.fullScreenOwn) {
      SDL_Rect& place = backend.windowedPlace;
      SDL_GetWindowPosition(backend.window, &place.x, &place.y);
      SDL_GetWindowSize(backend.window, &place.w, &place.h);
      SDL_Rect desktop;
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(backend.window)), &desktop) == 0) {
        SDL_SetWindowPosition(backend.window, desktop.x, desktop.y);
        SDL_SetWindowSize(backend.window, desktop.w, desktop.h);
      }
    } else {
      SDL_SetWindowFullscreen(backend.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else if (backend.fullScreenOwn) {
    const SDL_Rect& place = backend.windowedPlace;
    SDL_SetWindowSize(backend.window, place.w, place.h);
    SDL_SetWindowPosition(backend.window, place.x, place.y);
  } else {
    SDL_SetWindowFullscreen(backend.window, 0);
  }
  backend.surfaceStale = true;
  backend.xMayHaveRead = true;
}

// Ctrl+Shift+C: the screen's text, as it is shown, onto the clipboard.
static void copyScreenText() {
  const std::string text = windowPageText(windowHost->videoPage);
  if (SDL_SetClipboardText(text.c_str()) != 0) showNotice("the clipboard is not available", false);
  backend.xMayHaveRead = true;
}

static void runWindowAction(WindowKeyAction action) {
  switch (action) {
    case WINDOW_ACTION_FULL_SCREEN:
      toggleFullScreen();
      return;
    case WINDOW_ACTION_SCALE_UP:
      changeScale(1);
      return;
    case WINDOW_ACTION_SCALE_DOWN:
      changeScale(-1);
      return;
    case WINDOW_ACTION_COPY:
      copyScreenText();
      return;
    case WINDOW_ACTION_PRINT_SCREEN:
      // The program prints it at its next wait for a key; a radio operation is not held up for it.
      if (!windowHost->requestPrintScreen()) showNotice("no Print Screen during a radio operation", false);
      return;
    case WINDOW_ACTION_RELEASE_KEYBOARD:
      backend.keyboardWanted = false;
      grabKeyboard(false);
      return;
    case WINDOW_ACTION_NONE:
      return;
  }
}

// The user takes the window again (a click, the focus back): the keyboard with it.
static void takeKeyboardAgain() {
  if (backend.keyboardWanted) return;
  backend.keyboardWanted = true;
  if (!backend.suspended) grabKeyboard(true);
}

// The close button: the program's own exit (console_requests); a second close while the first
// waits ends it at once.
static void closeRequested() {
  if (windowHost->requestClose() == CLOSE_AT_ONCE) endAsHungUp();
}

static void handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (backend.noticeUntil == 0) backend.notice.clear();  // a notice that waited for a key
      runWindowAction(windowKeysPress(
          &backend.keys,
          WindowKeyPress{static_cast<uint16_t>(e.key.keysym.scancode),
                         static_cast<uint32_t>(e.key.keysym.sym), e.key.keysym.mod, e.key.repeat != 0}));
      return;
    case SDL_KEYUP:
      runWindowAction(windowKeysModifiers(&backend.keys, e.key.keysym.mod));
      return;
    case SDL_TEXTINPUT:
      windowKeysText(&backend.keys, e.text.text);
      return;
    case SDL_MOUSEBUTTONDOWN:
      takeKeyboardAgain();
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          backend.surfaceStale = true;
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          backend.focused = true;
          takeKeyboardAgain();
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          backend.focused = false;
          windowKeysFocusLost(&backend.keys);
          return;
        default:
          return;
      }
    case SDL_QUIT:
      closeRequested();
      return;
    default:
      return;
  }
}

// SDL lets go of the keys held when the focus goes before it says that the focus went: a key
// release that only releases and focus loss follow belongs to the focus loss.
static bool focusLossFollows() {
  SDL_Event ahead[16];
  int count = SDL_PeepEvents(ahead, 16, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int i = 0; i < count; ++i) {
    if (ahead[i].type == SDL_KEYUP) continue;
    return ahead[i].type == SDL_WINDOWEVENT && ahead[i].window.event == SDL_WINDOWEVENT_FOCUS_LOST;
  }
  return false;
}

// Take in every event that has arrived; true when there was one. A lost or grown window is
// redrawn at once.
static bool takeEvents() {
  if (backend.window == nullptr) return false;
  // Nothing can have come while the connection has nothing to read, Xlib read nothing since the
  // last look and SDL holds no event: then the look is saved (the program polls the keyboard often).
  if (backend.xFd >= 0 && !backend.xMayHaveRead && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    pollfd p{backend.xFd, POLLIN, 0};
    if (poll(&p, 1, 0) == 0) return false;
  }
  backend.xMayHaveRead = false;
  bool any = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_KEYUP && focusLossFollows())
      windowKeysFocusLost(&backend.keys);
    else
      handleEvent(e);
    any = true;
  }
  // The modifier state as it stands now, after the last event (a focus change resets it).
  runWindowAction(windowKeysModifiers(&backend.keys, static_cast<uint16_t>(SDL_GetModState())));
  if (backend.surfaceStale) renderPage(false);
  return any;
}

// ---------------------------------------------------------------------------------------------
// The console operations

static void present() {
  renderPage(false);
}

static void pumpInput() {
  takeEvents();
  if (backend.anyDirty && windowHost->clockMillis() - backend.lastShownMillis >= SHOW_INTERVAL_MS)
    showSurface();
}

static void closeIdleAudio(uint64_t now) {
  if (backend.audio == 0 || now - backend.lastBellMillis < AUDIO_KEPT_OPEN_MS) return;
  if (SDL_GetQueuedAudioSize(backend.audio) > 0) return;
  SDL_CloseAudioDevice(backend.audio);
  backend.audio = 0;
}

static void waitInput(uint64_t untilMillis) {
  if (backend.window == nullptr) return;
  uint64_t now = windowHost->clockMillis();
  if (blinkPhaseChanged(now)) renderPage(true);
  closeIdleAudio(now);

  // Everything Xlib has read so far is taken in, and the picture is shown, before the poll;
  // showing it talks to the server, so the events that brought are taken in again.
  bool arrived = takeEvents();
  updateTitle();
  if (showSurface()) arrived = takeEvents() || arrived;
  if (arrived) return;

  uint64_t deadline = untilMillis;
  uint64_t blink = nextBlinkMillis(now);
  if (blink != 0 && blink < deadline) deadline = blink;
  if (!backend.notice.empty() && backend.noticeUntil != 0 && backend.noticeUntil < deadline)
    deadline = backend.noticeUntil;
  if (backend.audio != 0 && backend.lastBellMillis + AUDIO_KEPT_OPEN_MS < deadline)
    deadline = backend.lastBellMillis + AUDIO_KEPT_OPEN_MS;
  uint64_t span = deadline > now ? deadline - now : 0;
  int timeout = span > LONGEST_WAIT_MS ? LONGEST_WAIT_MS : static_cast<int>(span);

  int watch = windowHost->idleWatchFd();
  if (backend.xFd >= 0) {
    pollfd fds[2];
    int count = 0;
    fds[count++] = pollfd{backend.xFd, POLLIN, 0};
    int watchSlot = -1;
    if (watch >= 0 && !backend.watchHungUp) {
      watchSlot = count;
      fds[count++] = pollfd{watch, POLLIN, 0};
    }
    int ready = poll(fds, static_cast<nfds_t>(count), timeout);
    // A watched descriptor that hung up sits out the next wait, so it cannot make waiting spin.
    backend.watchHungUp =
        ready > 0 && watchSlot >= 0 && (fds[watchSlot].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    // A descriptor that sits out after a hang-up counts as readable: reading it tells the hang-up.
    windowHost->reportIdleWatch(watchSlot < 0 || (ready > 0 && fds[watchSlot].revents != 0));
  } else {
    // Another window system: SDL waits; a watched descriptor is looked at every few milliseconds.
    if (watch >= 0 && timeout > 5) timeout = 5;
    SDL_WaitEventTimeout(nullptr, timeout);
  }
  takeEvents();
  updateTitle();
  if (blinkPhaseChanged(windowHost->clockMillis())) renderPage(true);
}

// A short tone of the speaker's start-up pitch. Without a sound device the bell is silent.
static void bell() {
  if (backend.audioUnavailable) return;
  if (backend.audio == 0) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      backend.audioUnavailable = true;
      return;
    }
    SDL_AudioSpec want{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    backend.audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (backend.audio == 0) {
      backend.audioUnavailable = true;
      return;
    }
  }
  static int16_t tone[AUDIO_RATE * BELL_MILLIS / 1000];
  int half = AUDIO_RATE / BELL_HERTZ / 2;
  for (int i = 0; i < static_cast<int>(sizeof tone / sizeof tone[0]); ++i)
    tone[i] = (i / half) % 2 == 0 ? BELL_AMPLITUDE : static_cast<int16_t>(-BELL_AMPLITUDE);
  SDL_QueueAudio(backend.audio, tone, sizeof tone);
  SDL_PauseAudioDevice(backend.audio, 0);
  backend.lastBellMillis = windowHost->clockMillis();
}

// The shell runs on the terminal the program was started from; the keyboard is let go meanwhile
// so that the user can type there.
static void suspend() {
  if (backend.window == nullptr) return;
  renderPage(true);
  backend.suspended = true;
  grabKeyboard(false);
  updateTitle();
}

static void resume() {
  if (backend.window == nullptr) return;
  backend.suspended = false;
  if (backend.keyboardWanted) grabKeyboard(true);
  // Keys typed into the window while the shell ran were meant for nobody: they are dropped, as
  // the terminal drops its type-ahead.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  backend.xMayHaveRead = true;
  backend.surfaceStale = true;
  renderPage(true);
}

static bool inForegroundOfATerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// The shell runs on the terminal the program was started from while the program is in its
// foreground; without one there is nowhere to run it, and it cannot be started: the program says
// so in its own box, the title says why until the next key.
static int shellInStartingTerminal() {
  if (!inForegroundOfATerminal()) {
    showNotice("no terminal to run the shell in (start zep71r --window from one)", true);
    updateTitle();
    return -1;
  }
  return windowHost->runShell();
}

// ---------------------------------------------------------------------------------------------
// X errors

#ifdef ZEP_WINDOW_XLIB
// An error the X server reports for a request: the program ends as on a hang-up (the settings
// written at its next wait), not through Xlib's exit.
static int endOnXError(Display*, XErrorEvent* error) {
  std::fprintf(stderr, "zep71r: X error %d on request %d.%d; the program ends\n", error->error_code,
               error->request_code, error->minor_code);
  endAsHungUp();
  return 0;
}

// The connection to the X server is lost: Xlib ends the process when this returns, so the
// program's end runs here (the release steps, the settings file) and ends it by SIGHUP.
static int endOnXConnectionLoss(Display*) {
  std::fprintf(stderr, "zep71r: the connection to the X display was lost\n");
  endAsHungUp();
  windowHost->serviceFatalSignal();
  return 0;
}
#endif

// ---------------------------------------------------------------------------------------------
// The module's operations

static int openWindow(int scale, ConsoleOps* console) {
  if (backend.window != nullptr) {  // one window per process
    backend.error = "the window is open already";
    return -1;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // signals end the program as on a terminal
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "ZEP-71R");
  // The window system's own image of the window (shared memory on X), not a 3D renderer: the
  // picture changes a few cells at a time, and an idle renderer's threads cost more than drawing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A desktop's window, never the whole screen of a console (that is the terminal's job there),
  // unless the user asks SDL for another video driver.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    backend.error = std::string("no window can be opened (--window needs a desktop): ") + SDL_GetError();
    return -1;
  }
#ifdef ZEP_WINDOW_XLIB
  XSetErrorHandler(endOnXError);  // in place of SDL's, which ends the process through Xlib's
  XSetIOErrorHandler(endOnXConnectionLoss);
#endif
  // The scale asked for, else the one kept from the last change, else the desktop's.
  backend.settingsPath = windowSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (scale <= 0) {
    const int desktop = desktopScale();
    const int kept = readWindowScale(backend.settingsPath);
    scale = kept > 0 ? std::min(kept, desktop) : desktop;
  }
  backend.chosenScale = scale;
  backend.window =
      SDL_CreateWindow("ZEP-71R", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       WINDOW_PICTURE_WIDTH * scale, WINDOW_PICTURE_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
  if (backend.window == nullptr) {
    backend.error = std::string("no window can be opened: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return -1;
  }
  SDL_SetWindowMinimumSize(backend.window, WINDOW_PICTURE_WIDTH, WINDOW_PICTURE_HEIGHT);
  // Held while the window has the focus, so that the desktop's own shortcuts (Alt+F7 and the
  // like) reach the program.
  backend.keyboardWanted = true;
  backend.focused = (SDL_GetWindowFlags(backend.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  backend.suspended = false;
  backend.fullScreen = false;
  SDL_SetWindowKeyboardGrab(backend.window, SDL_TRUE);
  SDL_StartTextInput();

  backend.xFd = -1;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
#ifdef ZEP_WINDOW_XLIB
  backend.xDisplay = nullptr;
#endif
  if (SDL_GetWindowWMInfo(backend.window, &info) && info.subsystem == SDL_SYSWM_X11) {
    backend.xFd = ConnectionNumber(info.info.x11.display);
#ifdef ZEP_WINDOW_XLIB
    backend.xDisplay = info.info.x11.display;
    backend.xWindow = info.info.x11.window;
#endif
  }

  invalidateWindowPicture(&backend.picture);
  backend.surfaceStale = true;
  backend.anyDirty = false;
  backend.lastShownMillis = 0;
  backend.watchHungUp = false;
  backend.xMayHaveRead = true;
  initWindowKeys(&backend.keys, nullptr);
  *console = ConsoleOps{present, pumpInput, waitInput, bell, suspend, resume};
  return 0;
}

static const char* windowError() {
  return backend.error.c_str();
}

static void closeWindow() {
  if (backend.window == nullptr) return;
  if (backend.audio != 0) SDL_CloseAudioDevice(backend.audio);
  backend.audio = 0;
  SDL_DestroyWindow(backend.window);
  backend.window = nullptr;
  SDL_Quit();
}

const WindowHostOps* windowHost = nullptr;

const WindowModuleOps* zep71rWindowModule(const WindowHostOps* host) {
  static const WindowModuleOps operations = {openWindow, windowError, closeWindow, shellInStartingTerminal};
  if (host == nullptr || host->version != WINDOW_HOST_VERSION || host->size != sizeof(WindowHostOps))
    return nullptr;
  windowHost = host;
  return &operations;
}
