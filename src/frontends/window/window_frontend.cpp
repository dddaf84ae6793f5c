// The window front end: SDL events to PC keystrokes, frames to the window, and waits that
// sleep in the event queue (a player thinking for an hour costs no CPU).
#include "frontends/window/window_frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/frame_diff.h"
#include "frontends/screen_clicks.h"
#include "frontends/window/key_map.h"
#include "frontends/window/picture_view.h"
#include "frontends/window/screenshot.h"
#include "frontends/window/stop_signals.h"
#include "frontends/window/unmanaged_window.h"
#include "frontends/window/window_icon.h"
#include "frontends/window/window_settings.h"
#include "keys/paste.h"
#include "keys/pc_keys.h"
#include "pc/machine.h"
#include "pc/render.h"

namespace frontends {

namespace {

// Signals are noticed between waits, so no single wait is longer than this.
constexpr int longest_sleep_ms = 200;

// SDL's own handlers would turn Ctrl+C into a window close (status 0); ours tell them apart.
void start_sdl_video() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
}

std::vector<ScreenRect> usable_display_areas() {
    std::vector<ScreenRect> areas;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            areas.push_back(ScreenRect{r.x, r.y, r.w, r.h});
    }
    return areas;
}

// How long after opening the window waits for the window manager to say what frame it draws.
constexpr uint64_t frame_wait_ms = 3000;

// Opened hidden: it is shown once placed for the frame it gets and given its icon. Until the
// window system knows the frame, a window placed at X,Y has its frame's corner there.
SDL_Window* open_window(const WindowOptions& options, const OpeningRect& g, bool fullscreen,
                        const FrameBorders& frame) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int x = g.centred ? SDL_WINDOWPOS_CENTERED : g.rect.x_px - frame.left_px;
    const int y = g.centred ? SDL_WINDOWPOS_CENTERED : g.rect.y_px - frame.top_px;
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), x, y, g.rect.w_px, g.rect.h_px, flags);
    if (!w) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(w, min_window_w_px, min_window_h_px);
    return w;
}

// The frame pixels of the text cell under the hardware cursor; empty outside text modes.
DirtyRect cursor_cell(const pc::Vga& vga, const pc::Frame& frame) {
    const int rows = vga.text_rows();
    const int col = vga.cursor_col();
    const int row = vga.cursor_row();
    if (!vga.is_text() || col < 0 || col >= pc::Vga::text_cols || row < 0 || row >= rows) return {};
    const int cell_w = frame.width_px / pc::Vga::text_cols;
    const int cell_h = frame.height_px / rows;
    return DirtyRect{col * cell_w, row * cell_h, cell_w, cell_h};
}

bool is_alt_enter(const SDL_KeyboardEvent& k) {
    return (k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER) &&
           (k.keysym.mod & KMOD_ALT) != 0;
}

} // namespace

struct WindowFrontend::Impl {
    explicit Impl(const WindowOptions& options)
        : video_started((start_sdl_video(), true)), settings_file(options.settings_file),
          title(options.title), saved(load_window_settings(settings_file)),
          asked_scale(options.scale) {
        fullscreen = options.fullscreen || saved.fullscreen.value_or(false);
        OpeningRect g = opening_rect(asked_scale, saved, usable_display_areas(), fitted_frame);
        try {
            window = open_window(options, g, fullscreen, fitted_frame);
            if (lacks_window_manager(window)) { // nothing is drawn round it
                fitted_frame = FrameBorders{};
                g = opening_rect(asked_scale, saved, usable_display_areas(), fitted_frame);
                if (!fullscreen && !g.centred) {
                    SDL_SetWindowSize(window, g.rect.w_px, g.rect.h_px);
                    SDL_SetWindowPosition(window, g.rect.x_px, g.rect.y_px);
                }
            }
            view = std::make_unique<PictureView>(window, options.integer_scaling);
            set_window_icon(window);
        } catch (...) {
            if (window) SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw;
        }
        SDL_ShowWindow(window);
        start_ticks_ms = SDL_GetTicks64();
        awaiting_frame = !fullscreen && fitted_frame != FrameBorders{};
        windowed = g.rect;
        if (!fullscreen) {
            fit_to_frame();
            note_windowed();
        }
        SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
        SDL_StartTextInput();
    }

    // The scale and place were chosen for an assumed frame; once the window manager says
    // what it draws, a window whose frame does not fit (or that was made smaller than the
    // real frame needs) is fitted again. Once only, and only soon after opening: later
    // sizes and places are the player's.
    void fit_to_frame() {
        if (!awaiting_frame) return;
        if (fullscreen || now_ms() > frame_wait_ms) {
            awaiting_frame = false;
            return;
        }
        const Uint32 flags = SDL_GetWindowFlags(window);
        if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
        FrameBorders real;
        if (SDL_GetWindowBordersSize(window, &real.top_px, &real.left_px, &real.bottom_px,
                                     &real.right_px) != 0 ||
            real == FrameBorders{})
            return; // not said yet
        awaiting_frame = false;
        const std::vector<ScreenRect> usable = usable_display_areas();
        const OpeningRect g = opening_rect(asked_scale, saved, usable, real);
        if (g.centred) return;
        ScreenRect now;
        SDL_GetWindowSize(window, &now.w_px, &now.h_px);
        SDL_GetWindowPosition(window, &now.x_px, &now.y_px);
        const bool resize = now.w_px != g.rect.w_px || now.h_px != g.rect.h_px;
        const bool moved = now.x_px != g.rect.x_px || now.y_px != g.rect.y_px;
        // A remembered place the window manager kept is left alone; a new window is centred.
        const bool centred = !(saved.x_px && saved.y_px);
        if (resize) SDL_SetWindowSize(window, g.rect.w_px, g.rect.h_px);
        if (resize || (centred && moved) || !frame_fits(now, real, usable))
            SDL_SetWindowPosition(window, g.rect.x_px, g.rect.y_px);
        fitted_frame = real;
    }

    ~Impl() {
        remember_settings();
        if (hand_cursor) SDL_FreeCursor(hand_cursor);
        view.reset();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }

    uint64_t now_ms() const { return SDL_GetTicks64() - start_ticks_ms; }

    void present(pc::Machine& m) {
        const uint64_t generation = m.vga.generation();
        if (renderer.render(m.vga, now_ms(), frame)) {
            // With the card unchanged only the blinking cursor can have changed; saying so
            // spares comparing whole frames several times a second.
            const DirtyRect cursor = cursor_cell(m.vga, frame);
            view->upload(frame,
                         generation == uploaded_generation && !cursor.empty() ? &cursor : nullptr);
            uploaded_generation = generation;
            // A menu can appear under a pointer that keeps still.
            if (pointer_inside) show_pointer(m);
        }
        view->draw();
    }

    // The text cell under a point of the window; nothing on graphics screens.
    std::optional<CellPos> cell_under(const pc::Machine& m, int x_px, int y_px) const {
        if (!m.vga.is_text()) return std::nullopt;
        view->window_to_output(window, x_px, y_px);
        return cell_at(view->picture(), x_px, y_px, pc::Vga::text_cols, m.vga.text_rows());
    }

    // A hand over a menu label, where a click types its key; the arrow elsewhere.
    void show_pointer(const pc::Machine& m) {
        const auto cell = cell_under(m, pointer_x_px, pointer_y_px);
        const bool hand = cell && is_on_label(m.vga, cell->col, cell->row);
        if (hand == showing_hand) return;
        if (hand && !hand_cursor) hand_cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        if (hand && !hand_cursor) return;
        SDL_SetCursor(hand ? hand_cursor : SDL_GetDefaultCursor());
        showing_hand = hand;
    }

    void click(pc::Machine& m, int x_px, int y_px) {
        const auto cell = cell_under(m, x_px, y_px);
        if (!cell) return;
        if (const auto key = key_for_click(m.vga, cell->col, cell->row)) type(m, *key, false);
    }

    // The size and position to come back to, read while the window is not fullscreen.
    void note_windowed() {
        if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
        SDL_GetWindowSize(window, &windowed.w_px, &windowed.h_px);
        SDL_GetWindowPosition(window, &windowed.x_px, &windowed.y_px);
    }

    void remember_settings() {
        if (settings_file.empty()) return;
        if (!fullscreen) note_windowed();
        WindowSettings s{windowed.w_px, windowed.h_px, windowed.x_px, windowed.y_px, fullscreen};
        std::string error;
        if (!save_window_settings(settings_file, s, error))
            std::fprintf(stderr, "brakvik: cannot keep the window's settings: %s\n",
                         error.c_str());
    }

    void toggle_fullscreen() {
        if (!fullscreen) note_windowed();
        fullscreen = !fullscreen;
        const bool unmanaged = lacks_window_manager(window);
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (unmanaged) {
            // No window manager carries the change out, and SDL would lay the picture out
            // for a size the window never took: the window takes it itself.
            if (!fullscreen) {
                SDL_SetWindowSize(window, windowed.w_px, windowed.h_px);
                SDL_SetWindowPosition(window, windowed.x_px, windowed.y_px);
            }
            place_as_sdl_believes(window);
        }
        SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
        view->redraw_all();
    }

    void take_screenshot() const {
        std::string error;
        const std::string name = save_screenshot(frame, error);
        if (name.empty())
            std::fprintf(stderr, "brakvik: cannot write %s\n", error.c_str());
        else
            std::fprintf(stderr, "brakvik: screenshot saved as %s\n", name.c_str());
    }

    // A held key repeats. Repeats of characters and Backspace help typing names and
    // numbers, but only count while the buffer is empty, so that the game never finds a
    // pile of them queued up. A held menu key (F1-F10, Enter, Esc...) does not repeat at
    // all: each press is one decision.
    void type(pc::Machine& m, const pc::Key& k, bool repeat) {
        if (repeat && (!m.keyboard.empty() || !keys::repeats_when_held(k))) return;
        m.type_key(k);
        typed = true;
    }

    // Ctrl+V and Shift+Insert paste the clipboard, a middle click the primary selection (the
    // text last selected): the game reads it key by key, however long it is.
    bool handle_paste(pc::Machine& m, const SDL_Event& ev) {
        bool primary = false;
        if (ev.type == SDL_KEYDOWN) {
            const SDL_Keysym& k = ev.key.keysym;
            const bool ctrl_v = k.sym == SDLK_v && (k.mod & KMOD_CTRL) && !(k.mod & KMOD_ALT);
            const bool shift_ins = k.sym == SDLK_INSERT && (k.mod & KMOD_SHIFT);
            if (!ctrl_v && !shift_ins) return false;
            if (ev.key.repeat) return true;
        } else if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_MIDDLE) {
            primary = true;
        } else {
            return false;
        }
#if SDL_VERSION_ATLEAST(2, 26, 0)
        char* text = primary ? SDL_GetPrimarySelectionText() : SDL_GetClipboardText();
#else
        char* text = primary ? nullptr : SDL_GetClipboardText();
#endif
        if (text) {
            const std::vector<pc::Key> keys = keys::keys_for_paste(text);
            SDL_free(text);
            if (!keys.empty()) {
                m.paste(keys);
                typed = true;
            }
        }
        return true;
    }

    void show_status(const std::string& status) {
        const std::string shown = status.empty() ? title : title + " - " + status;
        SDL_SetWindowTitle(window, shown.c_str());
    }

    void handle(pc::Machine& m, const SDL_Event& ev) {
        if (handle_paste(m, ev)) return;
        switch (ev.type) {
        case SDL_QUIT:
            throw pc::ProgramExit{0};
        case SDL_USEREVENT:
            // A wake from another thread: the program looks at its input again.
            if (ev.user.code == wake_code) typed = true;
            break;
        case SDL_WINDOWEVENT:
            if (!fullscreen && (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                ev.window.event == SDL_WINDOWEVENT_MOVED))
                note_windowed();
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                ev.window.event == SDL_WINDOWEVENT_SHOWN)
                view->redraw_all();
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE) pointer_inside = false;
            break;
        case SDL_MOUSEMOTION:
            pointer_inside = true;
            pointer_x_px = ev.motion.x;
            pointer_y_px = ev.motion.y;
            show_pointer(m);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT) click(m, ev.button.x, ev.button.y);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            view->drop_textures();
            renderer.invalidate();
            break;
        case SDL_KEYDOWN: {
            const SDL_KeyboardEvent& k = ev.key;
            last_keydown_repeated = k.repeat != 0;
            if (is_alt_enter(k) || k.keysym.sym == SDLK_F11) {
                if (!k.repeat) toggle_fullscreen();
            } else if (k.keysym.sym == SDLK_F12) {
                if (!k.repeat) take_screenshot();
            } else if (auto key = key_for_keydown(k.keysym.sym, k.keysym.mod)) {
                type(m, *key, k.repeat != 0);
            }
            break;
        }
        case SDL_TEXTINPUT:
            // Text input carries no repeat flag; it follows the key event it came from.
            for (const pc::Key& key : keys_for_text(ev.text.text))
                type(m, key, last_keydown_repeated);
            break;
        default:
            break;
        }
    }

    void check_signals() {
        if (const int status = StopSignals::exit_status()) throw pc::ProgramExit{status};
    }

    // When the text cursor next blinks on or off.
    uint64_t next_blink_ms(uint64_t now) const {
        const uint64_t half = pc::Renderer::cursor_half_period_ms;
        return (now / half + 1) * half;
    }

    void wait(pc::Machine& m, int timeout_ms) {
        const bool until_input = timeout_ms < 0;
        const uint64_t deadline = now_ms() + static_cast<uint64_t>(std::max(timeout_ms, 0));
        typed = false;
        SDL_Event ev;
        // Fetching events from the display costs system calls, so it is done once here and
        // by SDL_WaitEventTimeout; the loop only takes what those queued.
        SDL_PumpEvents();
        for (;;) {
            check_signals();
            while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
                handle(m, ev);
            fit_to_frame();
            present(m); // window events, and the cursor blinking in text modes
            const uint64_t now = now_ms();
            if (typed || (!until_input && now >= deadline)) return;
            uint64_t wake = now + longest_sleep_ms;
            if (!until_input) wake = std::min(wake, deadline);
            if (m.vga.is_text()) wake = std::min(wake, next_blink_ms(now));
            if (SDL_WaitEventTimeout(&ev, static_cast<int>(wake - now))) handle(m, ev);
        }
    }

    bool video_started; // first: SDL's video is up before anything else is made
    StopSignals stop_signals;
    SDL_Window* window = nullptr;
    std::unique_ptr<PictureView> view;
    pc::Renderer renderer;
    pc::Frame frame;
    uint64_t uploaded_generation = 0; // the card's generation in the frame last uploaded
    uint64_t start_ticks_ms = 0;
    bool fullscreen = false;
    std::string settings_file;
    std::string title;
    WindowSettings saved; // as the window was when it last closed
    int asked_scale = 0;  // --scale; 0: none
    FrameBorders fitted_frame = assumed_frame; // the frame the window was last fitted for
    bool awaiting_frame = false; // the window manager has not yet said what frame it draws
    ScreenRect windowed; // the size and position out of fullscreen
    static constexpr int wake_code = 0x424B; // "BK": this front end's own wake
    bool typed = false;
    bool last_keydown_repeated = false;
    SDL_Cursor* hand_cursor = nullptr; // made when first needed
    bool showing_hand = false;
    bool pointer_inside = false;
    int pointer_x_px = 0; // the pointer's last position in the window
    int pointer_y_px = 0;
};

WindowFrontend::WindowFrontend(const WindowOptions& options)
    : impl_(std::make_unique<Impl>(options)) {}

WindowFrontend::~WindowFrontend() = default;

void WindowFrontend::present(pc::Machine& m) {
    impl_->present(m);
}

void WindowFrontend::wait(pc::Machine& m, int timeout_ms) {
    impl_->wait(m, timeout_ms);
}

uint64_t WindowFrontend::now_ms() {
    return impl_->now_ms();
}

void WindowFrontend::stdout_text(const char*, std::size_t) {}

void WindowFrontend::wake() {
    SDL_Event ev{};
    ev.type = SDL_USEREVENT;
    ev.user.code = Impl::wake_code;
    SDL_PushEvent(&ev); // thread-safe in SDL
}

void WindowFrontend::show_status(const std::string& utf8) {
    impl_->show_status(utf8);
}

} // namespace frontends
