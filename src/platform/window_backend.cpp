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
#include "platform/window_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/fatal_signal.h"
#include "platform/pc_clock.h"
#include "platform/shell.h"
#include "platform/video.h"
#include "platform/window_keys.h"
#include "platform/window_render.h"

static_assert(WINDOW_MOD_LSHIFT == KMOD_LSHIFT && WINDOW_MOD_RSHIFT == KMOD_RSHIFT &&
              WINDOW_MOD_LCTRL == KMOD_LCTRL && WINDOW_MOD_RCTRL == KMOD_RCTRL &&
              WINDOW_MOD_LALT == KMOD_LALT && WINDOW_MOD_RALT == KMOD_RALT && WINDOW_MOD_NUM == KMOD_NUM &&
              WINDOW_MOD_CAPS == KMOD_CAPS);
static_assert(WINDOW_SCANCODE_A == SDL_SCANCODE_A && WINDOW_SCANCODE_F1 == SDL_SCANCODE_F1 &&
              WINDOW_SCANCODE_KP_1 == SDL_SCANCODE_KP_1 && WINDOW_SCANCODE_LCTRL == SDL_SCANCODE_LCTRL);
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

struct WindowBackend {
  SDL_Window* window;
  int xFd;                    // the X server's connection; -1 when SDL talks to another window system
  bool xMayHaveRead;          // the program talked to the X server since events were last taken in
  WindowPicture picture;      // the page as drawn
  WindowKeys keys;            // the keyboard's state
  bool dirty[DISPLAY_CELLS];  // cells copied into the surface but not yet shown
  bool anyDirty;
  bool surfaceStale;  // the window's size or contents were lost: fetch the surface, draw all
  WindowLayout layout;
  uint64_t lastShownMillis;
  bool shownTextPhase;      // the blink phases the window shows: blinking cells drawn
  bool shownCursorPhase;    // the cursor drawn
  bool watchHungUp;         // the idle wait's descriptor reported a hang-up on the last wait
  SDL_AudioDeviceID audio;  // open while bells ring; 0 closed
  bool audioUnavailable;    // no sound device opens: the bell is silent
  uint64_t lastBellMillis;
  std::string error;
};

static WindowBackend backend;

static bool cursorPhaseAt(uint64_t millis) {
  return (millis / CURSOR_HALF_PERIOD_MS) % 2 == 0;
}
static bool cursorShown() {
  uint8_t top, bottom;
  return windowCursorLines(videoCursor, &top, &bottom);
}

// When the picture next changes by itself (a blink phase); 0 when nothing on it blinks.
static uint64_t nextBlinkMillis(uint64_t now) {
  uint64_t next = 0;
  if (pageHasBlinkingCells(videoPage, videoBlinkSelected)) next = nextBlinkToggleMillis(now);
  if (cursorShown()) {
    uint64_t toggle = (now / CURSOR_HALF_PERIOD_MS + 1) * CURSOR_HALF_PERIOD_MS;
    if (next == 0 || toggle < next) next = toggle;
  }
  return next;
}

// A blink phase changed since the picture was drawn.
static bool blinkPhaseChanged(uint64_t now) {
  return (blinkPhaseOnAt(now) != backend.shownTextPhase &&
          pageHasBlinkingCells(videoPage, videoBlinkSelected)) ||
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

static SDL_Rect cellRect(int index, int cells) {
  const WindowLayout& l = backend.layout;
  return SDL_Rect{l.left + (index % VIDEO_COLUMNS) * WINDOW_GLYPH_WIDTH * l.scale,
                  l.top + (index / VIDEO_COLUMNS) * WINDOW_GLYPH_HEIGHT * l.scale,
                  cells * WINDOW_GLYPH_WIDTH * l.scale, WINDOW_GLYPH_HEIGHT * l.scale};
}

// Copy the cells the last render drew (all of them when the surface is new) into the surface.
static void copyChangedCells() {
  SDL_Surface* surface = SDL_GetWindowSurface(backend.window);
  if (surface == nullptr) return;
  bool all = backend.surfaceStale;
  if (all) {
    backend.layout = windowLayoutFor(surface->w, surface->h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(vgaPalette[i] >> 16),
                            static_cast<uint8_t>(vgaPalette[i] >> 8), static_cast<uint8_t>(vgaPalette[i]));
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
// of changed cells row by row. True when the X server was talked to.
static bool showSurface() {
  if (!backend.anyDirty) return false;
  if (backend.surfaceStale) {
    SDL_UpdateWindowSurface(backend.window);
    backend.surfaceStale = false;
  } else {
    SDL_Rect rects[DISPLAY_CELLS];
    int count = 0;
    for (int i = 0; i < DISPLAY_CELLS;) {
      if (!backend.dirty[i]) {
        ++i;
        continue;
      }
      int start = i;
      while (i < DISPLAY_CELLS && backend.dirty[i] && (i == start || i % VIDEO_COLUMNS != 0)) ++i;
      rects[count++] = cellRect(start, i - start);
    }
    SDL_UpdateWindowSurfaceRects(backend.window, rects, count);
  }
  backend.xMayHaveRead = true;
  for (bool& d : backend.dirty) d = false;
  backend.anyDirty = false;
  backend.lastShownMillis = clockMillis();
  return true;
}

// Render the page into the picture and the surface; show it when the last showing is old enough.
static void renderPage(bool showNow) {
  if (backend.window == nullptr) return;
  uint64_t now = clockMillis();
  backend.shownTextPhase = blinkPhaseOnAt(now);
  backend.shownCursorPhase = cursorPhaseAt(now);
  if (backend.surfaceStale) invalidateWindowPicture(&backend.picture);
  int drawn = renderWindowPicture(videoPage, videoCursor, videoBlinkSelected, backend.shownTextPhase,
                                  backend.shownCursorPhase, &backend.picture);
  if (drawn > 0 || backend.surfaceStale) copyChangedCells();
  if (showNow || clockMillis() - backend.lastShownMillis >= SHOW_INTERVAL_MS) showSurface();
}

// ---------------------------------------------------------------------------------------------
// Events

// Closing the window ends the program as a hang-up ends it on a terminal: the fatal-signal path
// gives back what the program holds and, at the next wait, writes the settings and ends it.
static void endAsHungUp() {
  if (fatalSignalPending() == 0) raise(SIGHUP);
}

static void handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      windowKeysPress(&backend.keys, WindowKeyPress{static_cast<uint16_t>(e.key.keysym.scancode),
                                                    static_cast<uint32_t>(e.key.keysym.sym), e.key.keysym.mod,
                                                    e.key.repeat != 0});
      return;
    case SDL_KEYUP:
      windowKeysModifiers(&backend.keys, e.key.keysym.mod);
      return;
    case SDL_TEXTINPUT:
      windowKeysText(&backend.keys, e.text.text);
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          backend.surfaceStale = true;
          return;
        default:
          return;
      }
    case SDL_QUIT:
      endAsHungUp();
      return;
    default:
      return;
  }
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
    handleEvent(e);
    any = true;
  }
  // The modifier state as it stands now, after the last event (a focus change resets it).
  windowKeysModifiers(&backend.keys, static_cast<uint16_t>(SDL_GetModState()));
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
  if (backend.anyDirty && clockMillis() - backend.lastShownMillis >= SHOW_INTERVAL_MS) showSurface();
}

static void closeIdleAudio(uint64_t now) {
  if (backend.audio == 0 || now - backend.lastBellMillis < AUDIO_KEPT_OPEN_MS) return;
  if (SDL_GetQueuedAudioSize(backend.audio) > 0) return;
  SDL_CloseAudioDevice(backend.audio);
  backend.audio = 0;
}

static void waitInput(uint64_t untilMillis) {
  if (backend.window == nullptr) return;
  uint64_t now = clockMillis();
  if (blinkPhaseChanged(now)) renderPage(true);
  closeIdleAudio(now);

  // Everything Xlib has read so far is taken in, and the picture is shown, before the poll;
  // showing it talks to the server, so the events that brought are taken in again.
  bool arrived = takeEvents();
  if (showSurface()) arrived = takeEvents() || arrived;
  if (arrived) return;

  uint64_t deadline = untilMillis;
  uint64_t blink = nextBlinkMillis(now);
  if (blink != 0 && blink < deadline) deadline = blink;
  if (backend.audio != 0 && backend.lastBellMillis + AUDIO_KEPT_OPEN_MS < deadline)
    deadline = backend.lastBellMillis + AUDIO_KEPT_OPEN_MS;
  uint64_t span = deadline > now ? deadline - now : 0;
  int timeout = span > LONGEST_WAIT_MS ? LONGEST_WAIT_MS : static_cast<int>(span);

  int watch = idleWatchFd();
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
  } else {
    // Another window system: SDL waits; a watched descriptor is looked at every few milliseconds.
    if (watch >= 0 && timeout > 5) timeout = 5;
    SDL_WaitEventTimeout(nullptr, timeout);
  }
  takeEvents();
  if (blinkPhaseChanged(clockMillis())) renderPage(true);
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
  backend.lastBellMillis = clockMillis();
}

// The shell runs on the terminal the program was started from; the keyboard is let go meanwhile
// so that the user can type there.
static void suspend() {
  if (backend.window == nullptr) return;
  renderPage(true);
  SDL_SetWindowKeyboardGrab(backend.window, SDL_FALSE);
  backend.xMayHaveRead = true;
}

static void resume() {
  if (backend.window == nullptr) return;
  SDL_SetWindowKeyboardGrab(backend.window, SDL_TRUE);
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

static int (*hostShell)() = nullptr;  // the command interpreter runner the window stands in front of

// The shell runs on the terminal the program was started from while the program is in its
// foreground; without one there is nowhere to run it, and it cannot be started.
static int shellInStartingTerminal() {
  if (!inForegroundOfATerminal()) return -1;
  return hostShell();
}

// The largest whole scale whose window fits nine tenths of the desktop's usable area.
static int startScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int scale = std::min(usable.w * 9 / 10 / WINDOW_PICTURE_WIDTH, usable.h * 9 / 10 / WINDOW_PICTURE_HEIGHT);
  return scale < 1 ? 1 : scale;
}

int installWindowBackend() {
  if (backend.window != nullptr) return 0;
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
  int scale = startScale();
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
  SDL_SetWindowKeyboardGrab(backend.window, SDL_TRUE);
  SDL_StartTextInput();

  backend.xFd = -1;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(backend.window, &info) && info.subsystem == SDL_SYSWM_X11)
    backend.xFd = ConnectionNumber(info.info.x11.display);

  invalidateWindowPicture(&backend.picture);
  backend.surfaceStale = true;
  backend.anyDirty = false;
  backend.lastShownMillis = 0;
  backend.watchHungUp = false;
  backend.xMayHaveRead = true;
  initWindowKeys(&backend.keys, nullptr);
  hostShell = commandInterpreterHook;
  commandInterpreterHook = shellInStartingTerminal;
  consoleReportsLoneModifiers = true;
  consoleOps = ConsoleOps{present, pumpInput, waitInput, bell, suspend, resume};
  installFatalSignalHandlers();  // SIGTERM, SIGHUP, SIGINT and SIGQUIT give the radio line back here too
  return 0;
}

const char* windowBackendError() {
  return backend.error.c_str();
}

void windowBackendShutdown() {
  if (backend.window == nullptr) return;
  if (backend.audio != 0) SDL_CloseAudioDevice(backend.audio);
  backend.audio = 0;
  SDL_DestroyWindow(backend.window);
  backend.window = nullptr;
  SDL_Quit();
}
